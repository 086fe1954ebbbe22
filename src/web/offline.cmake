# Writes OUTPUT (the service worker) from TEMPLATE: the cache is named by a hash of every file of
# SITE_FILES in SITE_DIR, so that each build that changes any of them gets a cache of its own.
set(all "")
set(listed "")
foreach(f IN LISTS SITE_FILES)
  file(SHA256 ${SITE_DIR}/${f} h)
  string(APPEND all "${f} ${h}\n")
  string(APPEND listed "'${f}', ")
endforeach()
string(SHA256 hash "${all}")
string(SUBSTRING ${hash} 0 16 ZEMTAR_BUILD_HASH)
string(REGEX REPLACE ", $" "" ZEMTAR_SITE_FILES "${listed}")
configure_file(${TEMPLATE} ${OUTPUT}.tmp @ONLY)
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
