# tavorn_embed_resources(TARGET NAME <symbol> RESOURCES <id> <type> <file> [<id> <type> <file> ...])
#
# Compiles files into TARGET as byte arrays and emits one table, `<symbol>`, of
# platform::ResourceEntry records (id, type, bytes, size) that the owner hands to
# platform::RegisterModuleResources at load time. Types are the resource type names
# used for lookup ("DEF", "PNG", "BITMAP", "ICON", ...).
function(tavorn_embed_resources target)
  cmake_parse_arguments(ARG "" "NAME" "RESOURCES" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.cpp)
  set(args)
  set(deps)
  list(LENGTH ARG_RESOURCES n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 3)
    math(EXPR t "${i} + 1")
    math(EXPR f "${i} + 2")
    list(GET ARG_RESOURCES ${i} rid)
    list(GET ARG_RESOURCES ${t} rtype)
    list(GET ARG_RESOURCES ${f} rfile)
    get_filename_component(rfile ${rfile} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND args "${rid}|${rtype}|${rfile}")
    list(APPEND deps ${rfile})
  endforeach()
  string(REPLACE ";" "^" joined "${args}")
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DSYMBOL=${ARG_NAME} "-DENTRIES=${joined}"
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFiles.cmake
    DEPENDS ${deps} ${CMAKE_SOURCE_DIR}/cmake/EmbedFiles.cmake
    COMMENT "Embedding resources ${ARG_NAME}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
