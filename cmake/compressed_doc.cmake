# Documentation as Debian installs it: gzip at its best compression without the file's name and
# time in the header (gzip -9n), so that the same text always gives the same bytes.
function(solvane_gzip source output)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND sh -c "gzip -9n <\"$1\" >\"$2.tmp\" && mv \"$2.tmp\" \"$2\"" solvane_gzip
      ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()
