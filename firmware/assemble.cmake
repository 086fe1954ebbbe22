# Assembles one program with asm80; run by the firmware build as `cmake -P`.
# In: NODE, ASM80 (asm80.js), WORK_DIR, MAIN (file name in WORK_DIR), SOURCES (to copy
# into WORK_DIR), OUTPUT, LISTING, and optionally SIZE (the exact size OUTPUT must have).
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
file(REMOVE ${bin} ${lst} ${OUTPUT})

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
