# The desktop entries of the programs. An installed entry names its program by the installed
# path, so the menu and the "corvane://" links start it even where the prefix's bin folder is not
# on the PATH. The path is the prefix's at install time (`cmake --install --prefix` included), and
# it is quoted only where the Desktop Entry rules ask for it: xdg-open (1.1.3, Debian 12) takes
# the first word of Exec as the program, quotes and all, and then starts nothing.

# Installs resources/<file> with its "Exec=<program>" naming the installed program.
function(corvane_install_desktop_entry file program)
  set(source "${PROJECT_SOURCE_DIR}/resources/${file}")
  set(staging "${CMAKE_CURRENT_BINARY_DIR}/desktop-entries")
  install(CODE "include([==[${CMAKE_CURRENT_FUNCTION_LIST_FILE}]==])
corvane_write_desktop_entry([==[${source}]==] [==[${program}]==] [==[${staging}]==])")
endfunction()

# The program part of an Exec value that starts the program at `path`.
function(corvane_desktop_exec_program out path)
  if(path MATCHES "[\n\r]")
    message(FATAL_ERROR "A desktop entry can't name a program whose path holds a line break: ${path}")
  endif()
  # A percent sign starts a field code, quoted or not.
  string(REPLACE "%" "%%" program "${path}")
  # A reserved character asks for the whole argument in double quotes, inside which a double
  # quote, a grave accent, a dollar sign and a backslash are each written after a backslash.
  if(program MATCHES "\t" OR program MATCHES [=[[ "'\><~|&;$*?#`]]=])
    string(REPLACE "\\" "\\\\" program "${program}")
    string(REPLACE "\"" "\\\"" program "${program}")
    string(REPLACE "`" "\\`" program "${program}")
    string(REPLACE "$" "\\$" program "${program}")
    set(program "\"${program}\"")
  endif()
  # The value is a string: a backslash is written doubled and a tab as "\t".
  string(REPLACE "\\" "\\\\" program "${program}")
  string(REPLACE "\t" "\\t" program "${program}")
  set(${out} "${program}" PARENT_SCOPE)
endfunction()

# At install time: writes the entry for the prefix being installed to and installs it.
function(corvane_write_desktop_entry source program staging)
  get_filename_component(file "${source}" NAME)
  corvane_desktop_exec_program(exec "${CMAKE_INSTALL_PREFIX}/bin/${program}")
  file(READ "${source}" entry)
  string(REPLACE "\nExec=${program}" "\nExec=${exec}" entry "${entry}")
  # A folder per destination, so installs to two places never share a staged file.
  string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  set(staged "${staging}/${destination}/${file}")
  file(WRITE "${staged}" "${entry}")
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES "${staged}")
endfunction()
