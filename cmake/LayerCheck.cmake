# Guards the layering at configure time: a dependency only points downwards.
#   engine/          no ui/ and no cli/
#   engine/store/    only engine/store/ and the engine's base headers (engine/*.h)
#   ui/kit/          no other ui/ folder
#   ui/app/          ui/kit/ and ui/app/ only
#   window folders   no ui/shell/ and no ui/tools/
#   cli/             no ui/
#   updater/         the engine only: no ui/, no cli/ (a program of its own)
# ui/shell/ (start-up, login, main window) and ui/tools/ sit on top and may
# include anything.
function(quorvanta_check_layer folder allowed_regex forbidden_regex)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  foreach(src ${sources})
    file(STRINGS ${src} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" target "${line}")
      if(target MATCHES "${forbidden_regex}" AND NOT target MATCHES "${allowed_regex}")
        message(FATAL_ERROR "layering: ${src} includes \"${target}\", which sits above ${folder}/")
      endif()
    endforeach()
  endforeach()
endfunction()

quorvanta_check_layer(engine "^$" "^(ui|cli|updater)/")
quorvanta_check_layer(engine/store "^engine/(store/|[^/]+\\.h$)" "^engine/")
quorvanta_check_layer(cli "^$" "^(ui|updater)/")
quorvanta_check_layer(updater "^$" "^(ui|cli)/")
quorvanta_check_layer(ui/kit "^ui/kit/" "^ui/")
quorvanta_check_layer(ui/app "^ui/(kit|app)/" "^ui/")
file(GLOB ui_folders LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/ui ${CMAKE_SOURCE_DIR}/ui/*)
foreach(sub ${ui_folders})
  if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/ui/${sub} AND NOT sub MATCHES "^(kit|app|shell|tools)$")
    quorvanta_check_layer(ui/${sub} "^$" "^ui/(shell|tools)/")
  endif()
endforeach()
