# Checks made while configuring, so that a mistake in the layout stops the configuration
# with a message instead of showing up later as a header taken from the wrong folder.

# Headers are included by their bare name from many include folders: two headers of one
# name would resolve differently by target. Fails naming every such pair.
function(tarvex_check_header_names)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found ${dir}/*.h)
    list(APPEND files ${found})
  endforeach()
  set(problems "")
  set(names)
  foreach(file ${files})
    get_filename_component(name ${file} NAME)
    string(MAKE_C_IDENTIFIER "${name}" key)
    if(DEFINED tarvex_header_${key})
      string(APPEND problems "\n  ${name}: ${tarvex_header_${key}} and ${file}")
    else()
      set(tarvex_header_${key} ${file})
    endif()
  endforeach()
  if(problems)
    message(FATAL_ERROR "Two headers share a file name (includes name headers by file name only; "
                        "rename one):${problems}")
  endif()
endfunction()
