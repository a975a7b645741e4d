# Installs the build into a staging folder with DESTDIR under the prefix /usr, as a
# package build does, and checks what lands there: the executable, the modules it loads
# when first needed (MODULES, under the library directory), the launcher entry
# (PDF files, several at once, the themed icon) and the icon; desktop-file-validate judges
# the entry.
file(REMOVE_RECURSE ${STAGE})
set(ENV{DESTDIR} ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                RESULT_VARIABLE installed OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${out}${err}")
endif()
string(REPLACE "," ";" modules "${MODULES}")
list(TRANSFORM modules PREPEND usr/)
foreach(f usr/bin/quire ${modules} usr/share/applications/quire.desktop
          usr/share/icons/hicolor/256x256/apps/quire.png)
  if(NOT EXISTS ${STAGE}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(STRINGS ${STAGE}/usr/share/applications/quire.desktop entry)
foreach(line "Exec=quire %F" "Icon=quire" "MimeType=application/pdf;" "Type=Application")
  list(FIND entry "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "quire.desktop lacks \"${line}\": ${entry}")
  endif()
endforeach()
find_program(VALIDATE desktop-file-validate)
if(NOT VALIDATE)
  message("SKIPPED: desktop-file-validate is not installed")
  return()
endif()
execute_process(COMMAND ${VALIDATE} ${STAGE}/usr/share/applications/quire.desktop
                RESULT_VARIABLE valid OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT valid EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${out}${err}")
endif()
file(REMOVE_RECURSE ${STAGE})
