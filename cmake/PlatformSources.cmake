# Code that differs between systems lives in sibling files beside the shared one:
# XxxPosix.cpp and XxxWin.cpp. A build compiles the halves of the system it targets and
# leaves the others out; VIDMORA_PLATFORM names the suffix of the halves it compiles.
if(WIN32)
  set(VIDMORA_PLATFORM Win)
  set(VIDMORA_OTHER_PLATFORM Posix)
else()
  set(VIDMORA_PLATFORM Posix)
  set(VIDMORA_OTHER_PLATFORM Win)
endif()

# Removes the other system's halves from the list of sources named `sources_var`.
function(vidmora_keep_this_platform sources_var)
  set(sources ${${sources_var}})
  list(FILTER sources EXCLUDE REGEX "${VIDMORA_OTHER_PLATFORM}\\.cpp$")
  set(${sources_var} ${sources} PARENT_SCOPE)
endfunction()
