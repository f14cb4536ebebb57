# Run by `cmake --install` after the program's folder is in place, with
# packaging_dir, scratch_dir (a folder of the build), data_dir and bin_dir
# set (the last two may be empty).
# file(INSTALL) puts DESTDIR in front of an absolute destination itself, so
# the folders here are the final ones and a staged install lands under
# DESTDIR once.
string(FIND "${CMAKE_INSTALL_PREFIX}/" "$ENV{HOME}/" home_position)
if(NOT "$ENV{HOME}" STREQUAL "" AND home_position EQUAL 0)
  set(default_data_dir "$ENV{HOME}/.local/share")
  if("$ENV{XDG_DATA_HOME}" MATCHES "^/")
    set(default_data_dir "$ENV{XDG_DATA_HOME}")
  endif()
  set(default_bin_dir "$ENV{HOME}/.local/bin")
else()
  set(default_data_dir /usr/local/share)
  set(default_bin_dir /usr/local/bin)
endif()
if(data_dir STREQUAL "")
  set(data_dir "${default_data_dir}")
endif()
if(bin_dir STREQUAL "")
  set(bin_dir "${default_bin_dir}")
endif()

# The entry starts the installed program by its own path, so that it works
# whether or not a launcher lies on the PATH. Exec quotes a path with blanks
# or reserved characters, escaping those that stay special inside quotes.
set(program "${CMAKE_INSTALL_PREFIX}/vantrel")
if(NOT program MATCHES "^[A-Za-z0-9/._+-]+$")
  string(REPLACE "%" "%%" program "${program}")
  # A backslash is unescaped twice (as a string, then inside the quotes).
  string(REPLACE "\\" "\\\\\\\\" program "${program}")
  string(REGEX REPLACE "([\"`$])" "\\\\\\1" program "${program}")
  set(program "\"${program}\"")
endif()
file(READ "${packaging_dir}/app.vantrel.desktop" entry)
string(REPLACE "\nExec=vantrel\n" "\nExec=${program}\n" entry "${entry}")
# Staged in a folder of its destination's own: installs from one build to
# different places may run at once (a package's beside a user's), and one
# must never copy the entry the other just wrote.
string(SHA256 destination "$ENV{DESTDIR}|${data_dir}|${program}")
string(SUBSTRING "${destination}" 0 16 destination)
set(staged_entry "${scratch_dir}/desktop-entry-${destination}/app.vantrel.desktop")
file(WRITE "${staged_entry}" "${entry}")
file(INSTALL "${staged_entry}" DESTINATION "${data_dir}/applications")
get_filename_component(staging "${staged_entry}" DIRECTORY)
file(REMOVE_RECURSE "${staging}")
file(INSTALL "${packaging_dir}/app.vantrel.desktop.metainfo.xml" DESTINATION "${data_dir}/metainfo")
file(INSTALL "${packaging_dir}/icons/" DESTINATION "${data_dir}/icons")

# The launcher names the program's final path, which a staged install
# (DESTDIR) does not have yet.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  message(STATUS "Launcher not written under DESTDIR: run `${CMAKE_INSTALL_PREFIX}/vantrel install` once installed")
  return()
endif()
execute_process(COMMAND "${CMAKE_INSTALL_PREFIX}/vantrel" install --bin-dir "${bin_dir}"
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Launcher: ${bin_dir}/vantrel")
