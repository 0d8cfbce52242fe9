# Compiled service hosts. The hosted values are the product's; the local values point at the
# loopback stand-in (standin/), whose test certificate authority is the only trusted root there.

if(TAVLO_SERVICE STREQUAL "hosted")
  set(_auth "auth.tavlo.ai")
  set(_api "api.tavlo.ai")
  set(_site "tavlo.ai")
  set(_release "releases.tavlo.ai")
  set(_favicon "https://icons.duckduckgo.com")
  set(_roots "${CMAKE_SOURCE_DIR}/native/manifest/trusted_roots.pem")
  set(_sign_in_page "https://${_auth}")
  set(_site_origin "https://${_site}")
elseif(TAVLO_SERVICE STREQUAL "local")
  set(_auth "127.0.0.1:47810")
  set(_api "127.0.0.1:47811")
  set(_site "127.0.0.1:47813")
  set(_release "127.0.0.1:47814")
  # the stand-in's site host serves the site icons of the local build
  set(_favicon "https://127.0.0.1:47813")
  set(_roots "${CMAKE_BINARY_DIR}/standin-ca/ca.pem")
  # The pages the user's own browser opens come over plain http on loopback (a secure origin to a
  # browser), so they open without a warning about the stand-in's private certificate authority.
  set(_sign_in_page "http://127.0.0.1:47815")
  set(_site_origin "http://127.0.0.1:47816")
else()
  message(FATAL_ERROR "TAVLO_SERVICE must be hosted or local")
endif()

set(TAVLO_AUTH_HOST "${_auth}" CACHE STRING "Sign-in host (host[:port])" FORCE)
set(TAVLO_API_HOST "${_api}" CACHE STRING "Service API host (host[:port])" FORCE)
set(TAVLO_SITE_HOST "${_site}" CACHE STRING "Product web site host" FORCE)
set(TAVLO_RELEASE_HOST "${_release}" CACHE STRING "Release manifest host" FORCE)
set(TAVLO_SIGN_IN_PAGE_ORIGIN "${_sign_in_page}" CACHE STRING "Origin of the sign-in page the browser opens" FORCE)
set(TAVLO_SITE_ORIGIN "${_site_origin}" CACHE STRING "Origin of the product web site the browser opens" FORCE)
set(TAVLO_TRUSTED_ROOTS "${_roots}" CACHE FILEPATH "PEM bundle of the only trusted root certificates" FORCE)
# The public OAuth client of the desktop app at the sign-in service (16 letters and digits; no secret).
set(TAVLO_CLIENT_ID "tavloDesktop0001" CACHE STRING "OAuth client identifier")
# Outside origins the page may use (the payment provider's, the sign-in provider's images, favicons).
# The public site-icon service (the page asks it for "/ip3/<host>.ico"); the content-security policy admits it.
set(TAVLO_FAVICON_ORIGIN "${_favicon}" CACHE STRING "Site-icon service origin" FORCE)
set(TAVLO_STRIPE_SCRIPT_ORIGIN "https://js.stripe.com" CACHE STRING "")
set(TAVLO_STRIPE_FRAME_ORIGIN "https://hooks.stripe.com" CACHE STRING "")
set(TAVLO_STRIPE_API_ORIGIN "https://api.stripe.com" CACHE STRING "")
set(TAVLO_AVATAR_ORIGIN_1 "https://lh3.googleusercontent.com" CACHE STRING "")
set(TAVLO_AVATAR_ORIGIN_2 "https://avatars.githubusercontent.com" CACHE STRING "")
# The origin the page's content-security policy admits for the shell's IPC.
set(TAVLO_IPC_ORIGIN "http://ipc.localhost" CACHE STRING "")
# The self-updater's minisign public key (base64 of the public-key file). The matching secret key signs
# releases and lives outside the repository (tools/make_updater_key.py makes a pair).
set(TAVLO_UPDATER_PUBKEY
  "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IDU4OUVBNzc0MjA2MDQ2RDIKUldUU1JtQWdkS2VlV0dma2RyYWRoTVdjbXlsUlFMRFg2QWJzV0RTUGFmZmZZMHd6NDJOdVU4dVMK"
  CACHE STRING "")

# The local flavour checks updates with a key made once per build folder (scripts/make-updater-key.sh),
# so the stand-in's release host can publish signed releases of its own; the hosted flavour keeps the
# committed key above.
if(TAVLO_SERVICE STREQUAL "local")
  set(TAVLO_UPDATER_KEY_DIR "${CMAKE_BINARY_DIR}/updater-key")
  if(NOT EXISTS "${TAVLO_UPDATER_KEY_DIR}/updater.pub")
    execute_process(
      COMMAND bash "${CMAKE_SOURCE_DIR}/scripts/make-updater-key.sh" "${TAVLO_UPDATER_KEY_DIR}"
      RESULT_VARIABLE _key_result)
    if(NOT _key_result EQUAL 0)
      message(FATAL_ERROR "could not make the local update-signing key (is minisign installed? scripts/setup.sh)")
    endif()
  endif()
  execute_process(COMMAND base64 -w0 "${TAVLO_UPDATER_KEY_DIR}/updater.pub"
                  OUTPUT_VARIABLE _local_pubkey RESULT_VARIABLE _pub_result)
  if(NOT _pub_result EQUAL 0)
    message(FATAL_ERROR "could not read ${TAVLO_UPDATER_KEY_DIR}/updater.pub")
  endif()
  set(TAVLO_UPDATER_PUBKEY "${_local_pubkey}" CACHE STRING "" FORCE)
endif()

# The local stand-in's certificate authority and server certificate, made once per build folder.
if(TAVLO_SERVICE STREQUAL "local" AND NOT EXISTS "${CMAKE_BINARY_DIR}/standin-ca/ca.pem")
  execute_process(
    COMMAND bash "${CMAKE_SOURCE_DIR}/scripts/make-standin-ca.sh" "${CMAKE_BINARY_DIR}/standin-ca"
    RESULT_VARIABLE _ca_result)
  if(NOT _ca_result EQUAL 0)
    message(FATAL_ERROR "could not make the stand-in's certificate authority")
  endif()
endif()

configure_file("${CMAKE_SOURCE_DIR}/native/manifest/build_settings.h.in"
               "${CMAKE_BINARY_DIR}/generated/manifest/build_settings.h" @ONLY)
