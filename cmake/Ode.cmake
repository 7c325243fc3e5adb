# ODE 0.16 and libccd, built static from Debian's source packages by scripts/install-ode.sh
# with the recipe the page's build shares (scripts/ode-recipe.sh), so the desktop, the
# sanitizer build and the page run the same physics. Found by the same rule as the script:
# ${SUFIA_ODE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sufia-ode}/current/prefix.
if(NOT TARGET PkgConfig::ODE)
  if(DEFINED ENV{SUFIA_ODE_CACHE})
    set(_ode_cache "$ENV{SUFIA_ODE_CACHE}")
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(_ode_cache "$ENV{XDG_CACHE_HOME}/sufia-ode")
  else()
    set(_ode_cache "$ENV{HOME}/.cache/sufia-ode")
  endif()
  set(SUFIA_ODE_PREFIX "${_ode_cache}/current/prefix" CACHE PATH
      "ODE and libccd built by scripts/install-ode.sh")
  foreach(lib libode.a libccd.a)
    if(NOT EXISTS "${SUFIA_ODE_PREFIX}/lib/${lib}")
      message(FATAL_ERROR "No ${lib} in ${SUFIA_ODE_PREFIX}: run scripts/install-deps.sh first")
    endif()
  endforeach()
  add_library(PkgConfig::ODE INTERFACE IMPORTED)
  set_target_properties(PkgConfig::ODE PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${SUFIA_ODE_PREFIX}/include"
    INTERFACE_LINK_LIBRARIES "${SUFIA_ODE_PREFIX}/lib/libode.a;${SUFIA_ODE_PREFIX}/lib/libccd.a;m")
endif()
