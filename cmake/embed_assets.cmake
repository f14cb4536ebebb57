# Embedding folders and files in the program with vantrel-asset-pack.

# vantrel_embed_asset_folder(<sources-var> NAME <name> FOLDER <folder> FUNCTION <qualified function>
#                            [SCRIPT_HASHES <script>...])
#
# Turns every file below FOLDER into one entry of an asset table (see
# app_config/asset_table.h): brotli-compressed one file a build step, so that
# a rebuild recompresses only what changed, then one generated source that
# links the blobs with .incbin and defines `AssetTable FUNCTION()`. The
# generated source goes into <sources-var> for the caller's target, which
# must see the headers of src/.
function(vantrel_embed_asset_folder sources_var)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;FOLDER;FUNCTION" "SCRIPT_HASHES")
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE ${arg_FOLDER} ${arg_FOLDER}/*)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/embedded/${arg_NAME})
  set(manifest "")
  set(blobs)
  foreach(file IN LISTS files)
    # Blobs are named by their path's digest: one flat folder, any path.
    string(MD5 digest "${file}")
    set(blob ${work}/blobs/${digest}.br)
    add_custom_command(OUTPUT ${blob}
      COMMAND vantrel-asset-pack compress ${arg_FOLDER}/${file} ${blob}
      DEPENDS ${arg_FOLDER}/${file} vantrel-asset-pack
      COMMENT "Compressing ${file}" VERBATIM)
    list(APPEND blobs ${blob})
    string(APPEND manifest "asset\t/${file}\t${blob}\n")
  endforeach()
  foreach(script IN LISTS arg_SCRIPT_HASHES)
    string(APPEND manifest "script-hash\t${script}\n")
  endforeach()
  # Rewritten only when its content changes, so that a reconfigure alone
  # regenerates nothing.
  file(CONFIGURE OUTPUT ${work}/manifest.txt CONTENT "${manifest}")

  set(table ${work}/${arg_NAME}_table.cpp)
  add_custom_command(OUTPUT ${table}
    COMMAND vantrel-asset-pack table ${table} ${arg_FUNCTION} ${work}/manifest.txt
    DEPENDS ${blobs} ${arg_SCRIPT_HASHES} ${work}/manifest.txt vantrel-asset-pack
    COMMENT "Writing the asset table ${arg_NAME}" VERBATIM)
  # The object holds the blobs' bytes: it is rebuilt when any of them change,
  # and so compiles alone, outside any unity batch.
  set_source_files_properties(${table} PROPERTIES OBJECT_DEPENDS "${blobs}" SKIP_UNITY_BUILD_INCLUSION ON)
  set(${sources_var} ${table} PARENT_SCOPE)
endfunction()

# vantrel_embed_file(<sources-var> NAME <name> FILE <file> FUNCTION <qualified function>)
#
# One file's bytes, as they are, behind `std::span<const std::uint8_t> FUNCTION()`.
function(vantrel_embed_file sources_var)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;FILE;FUNCTION" "")
  set(source ${CMAKE_CURRENT_BINARY_DIR}/embedded/${arg_NAME}.cpp)
  add_custom_command(OUTPUT ${source}
    COMMAND vantrel-asset-pack blob ${source} ${arg_FUNCTION} ${arg_FILE}
    DEPENDS ${arg_FILE} vantrel-asset-pack
    COMMENT "Embedding ${arg_NAME}" VERBATIM)
  set_source_files_properties(${source} PROPERTIES OBJECT_DEPENDS "${arg_FILE}" SKIP_UNITY_BUILD_INCLUSION ON)
  set(${sources_var} ${source} PARENT_SCOPE)
endfunction()
