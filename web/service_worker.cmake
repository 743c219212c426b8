# Writes the page's service worker, FOLDER/service_worker.js, from TEMPLATE: it caches every other
# file of FOLDER but the compressed copies that a server sends in their place (NAME.gz, NAME.br
# beside NAME), under a version that is a hash of their names and contents, so that a build that
# changes any of them replaces the cache. Run as a script:
#   cmake -DFOLDER=<the page's folder> -DTEMPLATE=<web/service_worker.js> -P service_worker.cmake
file(GLOB files LIST_DIRECTORIES false RELATIVE ${FOLDER} ${FOLDER}/*)
list(REMOVE_ITEM files service_worker.js)
foreach(file IN LISTS files)
  if(file MATCHES "^(.+)\\.(gz|br)$")
    if(EXISTS ${FOLDER}/${CMAKE_MATCH_1})
      list(REMOVE_ITEM files ${file})
    endif()
  endif()
endforeach()
list(SORT files)
set(contents "")
foreach(file IN LISTS files)
  file(SHA256 ${FOLDER}/${file} hash)
  string(APPEND contents "${file} ${hash}\n")
endforeach()
string(SHA256 version "${contents}")
string(SUBSTRING ${version} 0 16 QV_CACHE_VERSION)
list(JOIN files "', '" joined)
set(QV_CACHED_FILES "'${joined}'")
configure_file(${TEMPLATE} ${FOLDER}/service_worker.js @ONLY)
