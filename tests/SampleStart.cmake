# The executable's whole start on the sample content: exit status 0, and in this order the
# root object's creation, the basic set-up, the lines of the sample's start scripts, the
# end of the load sequence with its time, and the start panel's lifecycle; no error line.
# Run with -DEXE=<quillon> -DAPP=<install folder> -DRESOURCES=<folder> -DDATA=<folder>, and
# -DMODE=updater for a start through the update screen: the first-run check and the
# screen's script state come first, and only the update script's answer starts the load
# sequence.
file(REMOVE_RECURSE "${DATA}")
set(mode_args "")
set(updater_lines "")
if(MODE)
  set(mode_args --mode "${MODE}")
endif()
if(MODE STREQUAL "updater")
  set(updater_lines "info: \\[GameAppVers\\]checkFirstRun\n" "info: 初始化版本号, [0-9.]+\n")
endif()
execute_process(
  COMMAND "${EXE}" --seconds 2 ${mode_args} --app "${APP}" --resources "${RESOURCES}" --data "${DATA}"
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit status ${rc}\n${out}${err}")
endif()

set(expected
  "info: GameApp Awake\n"
  ${updater_lines}
  "info: \\[GameAppLoad\\] basic init done\n"
  "info: \\[LUA\\] System.Main\n"
  "info: \\[LUA\\] lua_core loaded\n"
  "info: \\[LUA\\] appload posted 3 loads\n"
  "info: \\[LUA\\] appload collected 3 loads\n"
  "info: GameAppLoad: total time : [0-9]+ms\n"
  "info: \\[LUA\\] start_panel OnLoad\n"
  "info: \\[LUA\\] start_panel first frame\n"
  "info: \\[LUA\\] start_panel OnDestroy\n")
set(rest "${out}")
foreach(line IN LISTS expected)
  string(REGEX MATCH "${line}" found "${rest}")
  if(NOT found)
    message(FATAL_ERROR "missing, or out of order: ${line}\n--- output ---\n${out}")
  endif()
  string(FIND "${rest}" "${found}" at)
  string(LENGTH "${found}" length)
  math(EXPR after "${at} + ${length}")
  string(SUBSTRING "${rest}" ${after} -1 rest)
endforeach()
if(out MATCHES "(^|\n)(error|exception): ")
  message(FATAL_ERROR "an error line\n--- output ---\n${out}")
endif()
