# Installed targets must not carry paths into the source tree: this keeps a target's include
# folders for builds inside this tree only. The installed folder comes from install(TARGETS
# ... INCLUDES DESTINATION).
function(keep_include_dirs_for_build_tree target)
  get_target_property(folders ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(NOT folders)
    return()
  endif()
  set(build_only "")
  foreach(folder IN LISTS folders)
    if(folder MATCHES "^\\$<")
      list(APPEND build_only "${folder}")
    else()
      list(APPEND build_only "$<BUILD_INTERFACE:${folder}>")
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${build_only}")
endfunction()
