# Installation and the Debian package. Plug-ins go where Linux hosts look for them: under a prefix
# inside the home folder into ~/.vst3 and ~/.lv2, otherwise into <prefix>/lib/vst3 and
# <prefix>/lib/lv2 (/usr/lib/... for the package). The choice is made when installing, so
# `cmake --install build --prefix ~/.local` and the package both land in the right places.

install(CODE [[
  set(home "$ENV{HOME}")
  string(LENGTH "${home}/" homeLength)
  string(SUBSTRING "${CMAKE_INSTALL_PREFIX}/" 0 ${homeLength} prefixStart)
  if(homeLength GREATER 2 AND prefixStart STREQUAL "${home}/")
    set(vst3Folder "${home}/.vst3")
    set(lv2Folder "${home}/.lv2")
  else()
    set(vst3Folder "${CMAKE_INSTALL_PREFIX}/lib/vst3")
    set(lv2Folder "${CMAKE_INSTALL_PREFIX}/lib/lv2")
  endif()
  # A bundle from an earlier version is replaced whole, so no stale file stays inside it.
  file(REMOVE_RECURSE "$ENV{DESTDIR}${vst3Folder}/Brimlark.vst3" "$ENV{DESTDIR}${lv2Folder}/Brimlark.lv2")
  file(INSTALL "$<TARGET_FILE_DIR:Brimlark_VST3>/../../../Brimlark.vst3" DESTINATION "${vst3Folder}" USE_SOURCE_PERMISSIONS)
  file(INSTALL "$<TARGET_FILE_DIR:Brimlark_LV2>" DESTINATION "${lv2Folder}" USE_SOURCE_PERMISSIONS)
]])

install(PROGRAMS "$<TARGET_FILE:Brimlark_Standalone>" DESTINATION bin RENAME brimlark)
install(FILES "${CMAKE_CURRENT_LIST_DIR}/brimlark.desktop" DESTINATION share/applications)
install(FILES "${CMAKE_CURRENT_LIST_DIR}/brimlark.svg" DESTINATION share/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brimlark)
set(CPACK_PACKAGE_VENDOR "Corvellan")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Polyphonic wavetable synthesizer (VST3, LV2 and standalone)")
set(CPACK_PACKAGE_DESCRIPTION "Brimlark is a polyphonic wavetable synthesizer: sixteen voices, three wavetable
oscillators, two multi-model filters, a 32-slot modulation matrix, three effect racks, a master
equaliser, an arpeggiator and a clip player. This package holds the VST3 and LV2 plug-ins and the
standalone application.")
set(CPACK_PACKAGE_CONTACT "Corvellan <support@corvellan.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_LICENSE "GPL-3+")
# Libraries the binaries link are found by dpkg-shlibdeps; the framework opens X11 and its
# extensions at run time, so those are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, libjack-jackd2-0 | libjack0")
include(CPack)
