# Fills a runtime configuration folder (etc/mono beside the player):
#   cmake -DFOLDER=<.../etc/mono> -DCONFIG=<our config> -P MakeConfigFolder.cmake
# Every entry of Debian's /etc/mono but "config" is linked; "config" is ours.
# A folder that an older build made as one link to /etc/mono is replaced, so
# that nothing is ever written into the system's folder.
if(IS_SYMLINK ${FOLDER})
  file(REMOVE ${FOLDER})
endif()
file(MAKE_DIRECTORY ${FOLDER})
file(GLOB entries RELATIVE /etc/mono /etc/mono/*)
foreach(entry IN LISTS entries)
  if(NOT entry STREQUAL "config" AND NOT EXISTS ${FOLDER}/${entry})
    file(CREATE_LINK /etc/mono/${entry} ${FOLDER}/${entry} SYMBOLIC)
  endif()
endforeach()
configure_file(${CONFIG} ${FOLDER}/config COPYONLY)
