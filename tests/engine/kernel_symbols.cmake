# The vector kernels' objects, each compiled for its own instruction set, define no symbol the
# linker could share with other objects but their one entry: an inline function or a template
# instantiation (of the standard library too) emitted by the AVX-512 object as a weak symbol
# could be the copy the linker keeps for every caller, and stop the module with an illegal
# instruction on a processor without AVX-512. (A build whose code has exception cleanups, as the
# sanitizers' has, also shares the pointer to the C++ runtime's exception personality routine:
# data, the same in every object.)
#
#   cmake -DNM=nm -DOBJECTS="a.o;b.o" -P kernel_symbols.cmake
foreach(object ${OBJECTS})
  execute_process(COMMAND ${NM} --defined-only --extern-only -P ${object}
    OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} could not read ${object}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
  set(entries 0)
  foreach(line ${lines})
    if(line MATCHES "^_ZN7solvane12line_kernels[0-9]+(sse2|avx2|avx512)_kernelsEv T ")
      math(EXPR entries "${entries} + 1")
    elseif(NOT line MATCHES "^DW\\.ref\\.__gxx_personality_v0 [VW] ")
      message(SEND_ERROR "${object} defines a shared symbol: ${line}")
    endif()
  endforeach()
  if(NOT entries EQUAL 1)
    message(SEND_ERROR "${object} defines ${entries} kernel entries, not 1")
  endif()
endforeach()
