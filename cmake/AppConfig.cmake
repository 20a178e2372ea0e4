# Reads the application configuration (shell/config/app.json) at configure time. The shell's
# values are compiled in from it; its front-end source decides where web-mobile/ is.
set(ORVANTA_CONFIG_DIR "${CMAKE_SOURCE_DIR}/shell/config")
set(ORVANTA_APP_JSON "${ORVANTA_CONFIG_DIR}/app.json")
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ORVANTA_APP_JSON}")
file(READ "${ORVANTA_APP_JSON}" ORVANTA_APP_JSON_TEXT)

function(orvanta_config out)
  string(JSON value ERROR_VARIABLE err GET "${ORVANTA_APP_JSON_TEXT}" ${ARGN})
  if(err)
    message(FATAL_ERROR "shell/config/app.json: ${err}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

orvanta_config(ORVANTA_FRONTEND_DIST build frontendDist)
get_filename_component(ORVANTA_WEB_MOBILE_DIR "${ORVANTA_CONFIG_DIR}/${ORVANTA_FRONTEND_DIST}" ABSOLUTE)
