# Run by `cmake --install` after the program's folder is in place, with
# packaging_dir, data_dir and bin_dir set (the last two may be empty).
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

file(INSTALL "${packaging_dir}/app.vantrel.desktop" DESTINATION "$ENV{DESTDIR}${data_dir}/applications")
file(INSTALL "${packaging_dir}/icons/" DESTINATION "$ENV{DESTDIR}${data_dir}/icons")

# The launcher names the program's final path, which a staged install
# (DESTDIR) does not have yet.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  message(STATUS "Launcher not written under DESTDIR: run `${CMAKE_INSTALL_PREFIX}/vantrel install` once installed")
  return()
endif()
execute_process(COMMAND "${CMAKE_INSTALL_PREFIX}/vantrel" install --bin-dir "${bin_dir}"
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Launcher: ${bin_dir}/vantrel")
