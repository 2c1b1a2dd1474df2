// The one list of Zorvek's message codes: each code's constant name, number and
// its German and English texts (single-byte Windows-1252). The constants of
// message_codes.h and the text table of messages.cpp are both expanded from it,
// so a code cannot get out of step with its texts.
//
// MSG(NAME, number, German text, English text): a code with its two texts.
// MSG_NO_TEXT(NAME, number): a named code without texts; it shows the fallback text.
// Texts are exact: blanks at either end belong to them.
#pragma once

// clang-format off
#define ZV_MESSAGE_TABLE(MSG, MSG_NO_TEXT) \
  /* General messages */ \
  MSG(ERROK, 0, "Kein Fehler", "No Error") \
  MSG(MESQUIT, 20, "Zorvek verlassen", "Quit") \
  MSG(MESSIMEND, 21, "Ende der Simulation", "Simulation End") \
  MSG(MESGEN, 22, "Mitteilung: ", "Message: ") \
  MSG(MESNTOBIG, 23, "Nicht mehr als 2000 Werte darstellbar", "No more than 2000 values") \
  /* Expression compiler and equation syntax */ \
  MSG(PASKAUF, 41, "( erwartet", "( expected") \
  MSG(PASKZU, 42, ") erwartet", ") expected") \
  MSG(PASEXP, 43, "Exp ung\xfcltig", "invalid exp-operation") \
  MSG(PASUMIN, 44, "Unzul\xe4ssiges Minuszeichen", "invalid minus") \
  MSG(PASINV, 45, "Unzul\xe4ssige Syntax", "invalid syntax") \
  MSG(PASCOMMA, 46, "Komma erwartet", "comma expected") \
  MSG(PASNOEND, 47, "Unzul\xe4ssiges Formelende", "invalid end of equation") \
  MSG(PASTOKLEN, 48, "Name der Variablen oder Funktion zu lang", "name of variable or function too long") \
  MSG(PASSTRANGEEQ, 49, "Keine Gleichung oder Funktion", "no equation detected") \
  MSG(PASINVRESNAMELEN, 50, "Ergebnisname zu lang", "resultname too long") \
  MSG(PASINVRESNAME, 51, "Unzul\xe4ssiger Ergebnisname", "invalid result name") \
  MSG(PASNOIDENT, 52, "Unzul\xe4ssiger Variablenname", "invalid variable name") \
  MSG(PASEMPTYLINE, 53, "Leere Funktionszeile nicht erlaubt", "empty function line") \
  MSG(PASLOOKUPX, 54, "lookup: x-Werte nicht streng steigend", "lookup: x values not strictly increasing") \
  MSG(PASHIDDENFULL, 55, "smooth, delay1, delay3: zu viele Gleichungen mit den verborgenen Zust\xe4nden", "smooth, delay1, delay3: too many equations with their hidden states") \
  /* Arithmetic during evaluation */ \
  MSG(MATDIVBYZERO, 60, "Division by Zero", "Division by Zero") \
  MSG(MATNEGSQRT, 61, "Negative Sqrt-Operation", "Negative sqrt-operation") \
  MSG(MATNEGLOG, 62, "Negative Log-Operation", "Negative log-operation") \
  MSG(MATWRONGEXP, 63, "Ung\xfcltige Exp-Operation", "invalid exp-operation") \
  MSG(MATNOFLOW, 64, "Numerischer \xdc" "berlauf", "numerical overflow") \
  MSG(MATADDOFLOW, 65, "Additions \xdc" "berlauf", "addition overflow") \
  MSG(MATLNEXP, 66, "Log-\xdc" "berlauf in Exp-Operation", "Log-overflow in exp-operation") \
  MSG(MATDIVOFLOW, 67, "Divisions \xdc" "berlauf", "division overflow") \
  MSG(MATSTEPHANGUP, 68, "Simulation beendet wegen Step-Aufh\xe4nger", "Simulation terminated due to invalid step") \
  /* Charts */ \
  MSG(CHACHARTOFLOW, 80, "Zu viele Tabellen, bitte speichern und l\xf6schen", "too much charts, please save and delete") \
  MSG(CHANOSELECTED, 81, "Keine Tabellen ausgew\xe4hlt", "no charts selected") \
  MSG(CHANOSPACE, 82, "Plattenkapazit\xe4t \xfc" "berschritten", "chart exceeds disk space") \
  MSG(CHANOTCLOSED, 83, "Fehler beim Schlie\xdf" "en der Tabellendatei", "cannot close chart file") \
  MSG(CHAOPENERROR, 84, "Fehler beim \xd6" "ffnen der Tabellendatei", "cannot open chart file") \
  MSG(CHAHEADERFILE, 85, "Fehler beim \xd6" "ffnen der TSP-Header Datei", "cannot open TSP header file") \
  MSG(CHASTOREFULL, 86, "Tabellenspeicher voll, Aufzeichnung beendet: Tabellen speichern und l\xf6schen oder seltener protokollieren", "chart store full, recording stopped: save and delete charts or record less often") \
  /* Compiled expressions */ \
  MSG(CSTCOMSTACKOFLOW, 91, "[internal] Command Stack Overflow", "[internal] Command Stack Overflow") \
  MSG(CSTINVCONST, 92, "[internal] Invalid Command Stack Constant Value", "[internal] Invalid Command Stack Constant Value") \
  MSG(CSTCOMSTACKNIL, 93, "[internal] Command Stack Pointer NIL", "[internal] Command Stack Pointer NIL") \
  MSG_NO_TEXT(CSTINVDXREF, 94) \
  /* General errors */ \
  MSG(ERRNOFILE, 101, "Datei nicht gefunden", "file not found") \
  MSG(ERRINVRPN, 102, "[internal] Invalid RPN-Construct", "[internal] Invalid RPN-Construct") \
  MSG(ERRINVFORMAT, 103, "Unzul\xe4ssiges Zahlenformat", "invalid format") \
  MSG(ERRNOMEM, 104, "Kein Speicherplatz mehr vorhanden", "not enough memory") \
  MSG(ERRINVSTR, 105, "Unzul\xe4ssiges Zeichenkettenformat", "invalid string") \
  MSG(ERRINVREDEF, 106, "Unzul\xe4ssige Rekursion", "illegal recursion") \
  MSG(ERRTWOPARLOOP, 107, "Nur eine Parameter-Loop erlaubt", "only one parameter loop") \
  MSG(ERRLOPSTARTEND, 108, "Loop-Start > Loop-Ende", "loop start > loop end") \
  MSG(ERRLOPINVVALUES, 109, "Unzul\xe4ssige Parameter-Loop, ", "parameter loop error") \
  MSG(ERRENDOGENVAR, 110, "Endogene Variable sind nicht \xe4nderbar", "cannot change endogenous variable") \
  MSG(ERRPARLOOP, 111, "Parameter Loop Variable sind nicht \xe4nderbar", "cannot change parameter loop variable") \
  MSG(ERRSEEKCHART, 112, "[internal] Seek Error, please save, quit and restart", "[internal] Seek Error, please save, quit and restart") \
  MSG(ERRHEAP, 113, "[internal] Heap Error, please save, quit and restart", "[internal] Heap Error, please save, quit and restart") \
  MSG(ERRIDX, 114, "[internal] Index Error, please save, quit and restart", "[internal] Index Error, please save, quit and restart") \
  MSG(ERRRELEASEDC, 115, "[Windows] Release Device Context Failure", "[Windows] Release Device Context Failure") \
  MSG(ERRNOCHARTS, 116, "[internal] There are no Charts", "[internal] There are no Charts") \
  MSG(ERRMODLOAD, 117, "Fehler beim Laden des Modells", "cannot load model") \
  MSG(ERRMODSAVE, 118, "Fehler beim \xd6" "ffnen der Datei", "cannot open file") \
  MSG(ERRMODSPACE, 119, "Plattenkapazit\xe4t \xfc" "berschritten", "not enough disk space") \
  MSG(ERRNOMODEL, 122, "Kein Zorvek Modell", "no Zorvek model") \
  MSG(ERRINVRANDRANGE, 123, "Unzul\xe4ssiger Zufallsbereich", "invalid random parameter") \
  MSG(ERRRANDDGL, 124, "Ergebnisvariable k\xf6nnen nicht zuf\xe4llig sein", "result variable cannot be random") \
  MSG(ERRNEGSIGMA, 125, "Negative Varianz", "negative variance") \
  MSG(ERRRANDVAR, 126, "Zufallsvariablen sind nicht \xe4nderbar", "cannot change random parameters") \
  MSG(ERRCLPLIMIT, 127, "Zu viele Werte f\xfcr die Zwischenablage", "too much values for the clipboard ") \
  MSG(ERRTOOMUCHVAR, 128, "Das Modell enth\xe4lt zu viele Variablen", "too much variables") \
  MSG(ERRVALTOOBIG, 129, "Wert au\xdf" "erhalb des zul\xe4ssigen Bereichs", "invalid value") \
  /* Simulation options */ \
  MSG(SIMSTARTEND, 130, "Startzeit > Endzeit", "start time > end time") \
  MSG(SIMMAXMIN, 131, "Schrittweite: Minimum > Maximum", "step control: minimum > maximum") \
  MSG(SIMSTARTMAX, 132, "Schrittweite: Start > Maximum", "step control: start > maximum") \
  MSG(SIMSTARTMIN, 133, "Schrittweite: Start < Minimum", "step control: start < minimum") \
  MSG(SIMTAPEMAX, 134, "Schrittweite: Protokoll < Maximum", "step control: record < maximum") \
  MSG(SIMNEGVALUES, 135, "Negative Schrittweite", "negative step") \
  MSG(SIMERANGE, 136, "Max. Error <= 0", "max. Error <= 0") \
  /* Saving a model larger than a .MOD file holds */ \
  MSG(ERRMODFILEEQ, 137, "Eine .MOD-Datei fasst h\xf6" "chstens 32 Gleichungen: Modell als .zvm speichern", "a .MOD file holds at most 32 equations: save the model as .zvm") \
  MSG(ERRMODFILEVAR, 138, "Eine .MOD-Datei fasst h\xf6" "chstens 128 Variablen: Modell als .zvm speichern", "a .MOD file holds at most 128 variables: save the model as .zvm") \
  /* Conditions and policies */ \
  MSG(IFNOCOND, 150, "Kein Systemzustandsname", "no System Condition") \
  MSG(IFCONDNIL, 151, "[internal] Condition Pointer NIL", "[internal] Condition Pointer NIL") \
  MSG(IFVALNIL, 152, "[internal] vState Pointer NIL", "[internal] vState Pointer NIL") \
  MSG(IFVARNOTFOUND, 153, "Variable nicht gefunden", "variable not found") \
  MSG(IFINVSPECIAL, 154, "Ung\xfcltiges Spezialstatement", "invalid Special Statement") \
  MSG(IFNOSTATEMENT, 155, "Der Ausdruck kann nicht als Statement identifiziert werden", "no statement found") \
  MSG(IFNOFIRSTEXP, 156, "Erster Vergleichsausdruck fehlt", "first expression missing") \
  MSG(IFNOSECONDEXP, 157, "Zweiter Vergleichsausdruck fehlt", "second expression missing") \
  MSG(IFNOCOMPOP, 158, "Vergleichsoperator fehlt", "no comparison operator found") \
  MSG(IFVARENDOGEN, 159, "Endogenen Variablen kann kein Wert zugewiesen werden", "illegal assignment, variable is endogeneous ") \
  MSG(IFINVCONDNAME, 160, "Ung\xfcltiger Zustandsname", "invalid Condition name") \
  MSG(IFNOALTSTATEMENT, 161, "Kein g\xfcltiges Alternativ-Statement", "invalid Alternative Statement") \
  MSG(IFEQNOTFOUND, 162, "Keine Basisgleichung dieses Namens im Modell enthalten", "no base equation found with this name") \
  MSG(IFSTRANGE, 163, "Inkonsistenter Modellzustand", "model is not consistent") \
  MSG(IFMODENOTFIT, 164, "Alternativgleichung entspricht nicht der Basisgleichung", "wrong equation type, must be the same") \
  MSG(IFNOTSTABIL, 165, "Inkonsistentes Modell geladen", "inconsistent model load") \
  MSG(IFEMPTYLINE, 166, "Leere Zeile nicht erlaubt", "empty function line") \
  MSG(IFISKONS, 167, "Politik ist konsistent", "policy are consistent") \
  MSG(IFINVCONDREDEF, 168, "Systemzustandsname bereits vergeben", "double Condition name")
// clang-format on

// Why a model file was refused beyond its code, with the place of the fault, for
// the line a loader shows (messages.cpp composes it). "{1}" and "{2}" stand for
// numbers the loader gives.
//
// DETAIL(NAME, German text, English text)
// clang-format off
#define ZV_LOAD_DETAIL_TABLE(DETAIL) \
  DETAIL(LDNONE, "", "") \
  DETAIL(LDEMPTYFILE, "die Datei ist leer", "the file is empty") \
  DETAIL(LDNOHEADER, "die erste Zeile beginnt nicht mit \"Zo\"", "the first line does not begin with \"Zo\"") \
  DETAIL(LDNOWRITER, "eine FIFO, in die kein Programm schreibt", "a FIFO that no program writes into") \
  DETAIL(LDFILETOOBIG, "die Datei ist gr\xf6\xdf" "er als {1} Bytes, die Grenze einer Modelldatei", "the file is larger than {1} bytes, the most a model file may be") \
  DETAIL(LDLINETOOLONG, "die Zeile ist l\xe4nger als {1} Zeichen, die Grenze einer Zeile einer Modelldatei", "the line is longer than {1} characters, the most a line of a model file may be") \
  DETAIL(LDNULBYTE, "die Zeile enth\xe4lt ein NUL-Byte", "the line holds a NUL byte") \
  DETAIL(LDMISSINGSEP, "die Datei endet vor dem Fensterteil: eine Trennzeile \"@@@@@@@@@@\" fehlt ({1} von 7 gefunden)", "the file ends before its window section: a separator line \"@@@@@@@@@@\" is missing ({1} of 7 found)") \
  DETAIL(LDEXTRASEP, "eine Trennzeile \"@@@@@@@@@@\" zu viel (7 erwartet)", "one separator line \"@@@@@@@@@@\" too many (7 expected)") \
  DETAIL(LDNOTANUMBER, "keine Zahl", "not a number") \
  DETAIL(LDOPTIONLINES, "die Simulationsoptionen sind 7 Zahlen, je eine pro Zeile", "the simulation options are 7 numbers, one a line") \
  DETAIL(LDBADRECINDEX, "kein Variablenindex von 0 bis {1}", "not a variable index from 0 to {1}") \
  DETAIL(LDTOOMANYEQ, "mehr als {1} Gleichungen", "more than {1} equations") \
  DETAIL(LDTOOMANYVAL, "mehr als {1} Startwerte", "more than {1} start values") \
  DETAIL(LDTOOMANYPOL, "mehr als {1} Eintr\xe4ge in diesem Teil", "more than {1} entries in this section") \
  DETAIL(LDWINFIELD, "ein Feld der Fensterzeile ist keine ganze Zahl", "a field of the window line is not an integer") \
  DETAIL(LDWINMODE, "der Fenstermodus muss 4 bis 7 sein", "the window mode must be 4 to 7") \
  DETAIL(LDFORMULATOOLONG, "die Formel ist zu lang: h\xf6" "chstens {1} Elemente (Zahlen, Namen, Operatoren)", "the formula is too long: at most {1} elements (numbers, names, operators)") \
  DETAIL(LDSTARTCOUNT, "{2} Startwerte f\xfcr {1} Variablen", "{2} start values for {1} variables") \
  DETAIL(LDLOOPNOVAR, "die Parameter-Loop geh\xf6rt zu keiner Variablen", "the parameter loop belongs to no variable") \
  DETAIL(LDOUTSIDESECTION, "eine Zeile au\xdf" "erhalb jedes Abschnitts (model:, equations:, values:, options:, record:, conditions:, value changes:, equation changes:, windows:)", "a line outside any section (model:, equations:, values:, options:, record:, conditions:, value changes:, equation changes:, windows:)") \
  DETAIL(LDEXPECTEQUALS, "\"NAME = WERT\" erwartet", "\"NAME = VALUE\" expected") \
  DETAIL(LDEXPECTCOLON, "\"BEDINGUNG : ANWEISUNGEN\" erwartet", "\"TRIGGER : STATEMENTS\" expected") \
  DETAIL(LDMISSINGVALUE, "Wert fehlt", "missing value") \
  DETAIL(LDTWICE, "zweimal angegeben (zuerst in Zeile {1})", "given twice (first in line {1})") \
  DETAIL(LDUNUSEDNAME, "ein Wert f\xfcr einen Namen, den die Gleichungen nicht verwenden", "a value for a name the equations do not use") \
  DETAIL(LDNOVALUE, "kein Startwert f\xfcr", "no start value for") \
  DETAIL(LDUNKNOWNOPTION, "unbekannte Option (start, end, record, min-step, max-step, step, error-limit)", "unknown option name (start, end, record, min-step, max-step, step, error-limit)") \
  DETAIL(LDUNKNOWNRECORD, "aufzuzeichnender Name, den die Gleichungen nicht verwenden", "a recorded name the equations do not use") \
  DETAIL(LDUNKNOWNWINDOW, "unbekanntes Fenster (equations, values, conditions, value-changes, equation-changes, results, spare)", "unknown window name (equations, values, conditions, value-changes, equation-changes, results, spare)") \
  DETAIL(LDATSIGN, "\"@\" ist in diesem Namen nicht erlaubt", "\"@\" is not allowed in this name") \
  DETAIL(LDNOEQUATIONS, "keine Gleichungen (equations:)", "no equations (equations:)") \
  DETAIL(LDTABLEPOINTS, "eine Tabelle ist eine Liste von Punkten (x, y) aus Zahlen, durch Kommas getrennt", "a table is a list of points (x, y) of numbers, separated by commas") \
  DETAIL(LDTABLENAME, "kein Name f\xfcr eine Tabelle (ein Buchstabe, dann Buchstaben, Ziffern oder _; kein Funktionsname)", "not a name for a table (a letter, then letters, digits or _; no function's name)") \
  DETAIL(LDLINE, "Zeile", "line") \
  DETAIL(LDEQUATION, "Gleichung", "equation")
// clang-format on
