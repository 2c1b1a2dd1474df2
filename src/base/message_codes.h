// Every message code of Zorvek, as named constants. Names, numbers and texts come
// from the one list in message_table.h; the texts live in messages.cpp.
#pragma once

#include <cstdint>

#include "base/message_table.h"

namespace zv {

using MSGCODE = std::int16_t;

#define ZV_MESSAGE_CONSTANT(NAME, NUMBER, ...) inline constexpr MSGCODE NAME = NUMBER;
ZV_MESSAGE_TABLE(ZV_MESSAGE_CONSTANT, ZV_MESSAGE_CONSTANT)
#undef ZV_MESSAGE_CONSTANT

}  // namespace zv

namespace zv {

// The reasons a loader gives beside a code, from the detail list of message_table.h.
#define ZV_LOAD_DETAIL_ENUMERATOR(NAME, ...) NAME,
enum LOADDETAIL : std::uint8_t { ZV_LOAD_DETAIL_TABLE(ZV_LOAD_DETAIL_ENUMERATOR) };
#undef ZV_LOAD_DETAIL_ENUMERATOR

}  // namespace zv
