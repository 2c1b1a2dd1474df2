# Runs logo_curve and compares its output with the curve and icon in resources/.
# Called by ctest with TOOL, SOURCE and WORK set.
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${TOOL} ${WORK}/logo.atr ${WORK}/zorvek.png RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "logo_curve failed: ${status}")
endif()
foreach(name logo.atr zorvek.png)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${name} ${SOURCE}/resources/${name}
    RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "resources/${name} is not what tools/logo_curve.cpp makes; regenerate it")
  endif()
endforeach()
