# Reads the layer table (the file LAYERS names, cmake/layers.cmake) for the build and for its
# check: USES_<layer> lists the layers a layer may use, LAYER_EDGES every edge as "user>used".
macro(layer_edge user used why)
  list(APPEND "USES_${user}" ${used})
  list(APPEND LAYER_EDGES "${user}>${used}")
endmacro()
include(${LAYERS})

# The layers that layer may use, directly or through a layer it uses: the headers it includes
# include theirs.
function(layer_reach layer out)
  set(reach "")
  set(todo ${USES_${layer}})
  while(todo)
    list(POP_FRONT todo used)
    if(NOT used IN_LIST reach)
      list(APPEND reach ${used})
      list(APPEND todo ${USES_${used}})
    endif()
  endwhile()
  set(${out} ${reach} PARENT_SCOPE)
endfunction()
