# Assembles one program with asm80; run by the firmware build as `cmake -P`.
# In: NODE, ASM80 (asm80.js), WORK_DIR, MAIN (file name in WORK_DIR), SOURCES (to copy
# into WORK_DIR), OUTPUT, LISTING, and optionally SIZE (the exact size OUTPUT must have) and
# SYMBOLS (a "LABEL = ADDR" file made from the listing's symbol table, for the debugger).
# asm80 writes its .bin and .lst beside the source, so it runs on copies in WORK_DIR.
if(NOT EXISTS ${ASM80})
  message(FATAL_ERROR "${ASM80} is missing: run scripts/setup.sh (it runs npm ci).")
endif()
foreach(source IN LISTS SOURCES)
  file(COPY ${source} DESTINATION ${WORK_DIR})
endforeach()
get_filename_component(stem ${MAIN} NAME_WE)
set(bin ${WORK_DIR}/${stem}.bin)
set(lst ${WORK_DIR}/${stem}.lst)
# asm80 leaves the old files in place when it fails.
file(REMOVE ${bin} ${lst} ${OUTPUT} ${SYMBOLS})

execute_process(
  COMMAND ${NODE} ${ASM80} -m I8080 -t bin ${MAIN}
  WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT EXISTS ${bin})
  string(REGEX REPLACE "Processing: [^\n]*\n" "" out "${out}")
  message(FATAL_ERROR "asm80 failed on ${MAIN} (exit ${result}):\n${out}${err}")
endif()
if(DEFINED SIZE)
  file(SIZE ${bin} got)
  if(NOT got EQUAL SIZE)
    message(FATAL_ERROR "${MAIN}: ${got} bytes assembled, ${SIZE} expected")
  endif()
endif()
file(COPY_FILE ${bin} ${OUTPUT})
file(COPY_FILE ${lst} ${LISTING})
if(DEFINED SYMBOLS)
  # The table at the end of the listing: "COLD:               C024 DEFINED AT LINE 27".
  file(STRINGS ${lst} table REGEX "^[A-Za-z_.?@$][A-Za-z0-9_.?@$]*: +[0-9A-F]+ DEFINED AT LINE")
  set(text "; Labels of ${MAIN}, from its asm80 listing: LABEL = ADDR (hex)\n")
  foreach(line IN LISTS table)
    string(REGEX REPLACE "^([^:]+): +([0-9A-F]+) .*" "\\1 = \\2" entry "${line}")
    string(APPEND text "${entry}\n")
  endforeach()
  file(WRITE ${SYMBOLS} "${text}")
endif()
