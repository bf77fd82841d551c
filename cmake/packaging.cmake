# Installing and packaging: the program, the command-line front end, the icon
# files where the window looks for them, the desktop menu entry, and a Debian
# package built by CPack (cpack -G DEB).

include(GNUInstallDirs)

set(TESSORAN_RESOURCES "${PROJECT_SOURCE_DIR}/resources")
set(TESSORAN_ICON_FILES "${TESSORAN_RESOURCES}/logo.png" "${TESSORAN_RESOURCES}/logo.ico")

# The window looks for logo.ico and logo.png in the packaged program's
# resource directory and beside the executable. In the build tree they are
# copied beside the executable.
if(TARGET tessoran)
    add_custom_target(tessoran_icon_files
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TESSORAN_ICON_FILES} $<TARGET_FILE_DIR:tessoran>
        DEPENDS ${TESSORAN_ICON_FILES}
        COMMENT "Copying the icon files beside tessoran"
        VERBATIM)
    add_dependencies(tessoran tessoran_icon_files)
endif()

if(WIN32)
    install(FILES ${TESSORAN_ICON_FILES} DESTINATION ${CMAKE_INSTALL_BINDIR})
elseif(APPLE)
    install(FILES ${TESSORAN_ICON_FILES} DESTINATION tessoran.app/Contents/Resources)
else()
    # bin/tessoran finds them in ../share/tessoran.
    install(FILES ${TESSORAN_ICON_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/tessoran)
    install(FILES "${PROJECT_SOURCE_DIR}/packaging/tessoran.desktop"
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    foreach(size IN ITEMS 16 32 48 64 128 256)
        install(FILES "${TESSORAN_RESOURCES}/hicolor/${size}x${size}/tessoran.png"
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    install(FILES "${TESSORAN_RESOURCES}/logo.svg"
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
            RENAME tessoran.svg)
endif()

# The Debian package.
set(CPACK_PACKAGE_NAME "tessoran")
set(CPACK_PACKAGE_VENDOR "Pellucar")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Pellucar - Tessoran: brings texture libraries to one naming scheme")
set(CPACK_PACKAGE_DESCRIPTION
    "Tessoran renames the material variant folders of a texture library to one numbered pattern \
and the texture maps inside them to the folder name and the detected map type. Every run can be \
previewed first. Includes the desktop program and the tessoran-cli command-line front end.")
set(CPACK_PACKAGE_CONTACT "Pellucar <tessoran@pellucar.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://pellucar.github.io/tessoran/")
# Library dependencies (Qt 6 Core, Gui, Widgets, the C++ runtime) are read
# from the binaries where dpkg-shlibdeps is at hand; the X11 platform plugin
# comes with libqt6gui6.
find_program(TESSORAN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TESSORAN_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libstdc++6, libgcc-s1, libc6")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_GENERATOR "DEB")
include(CPack)

# Builds the package and checks what it holds.
if(TESSORAN_BUILD_TESTS AND UNIX AND NOT APPLE)
    find_program(TESSORAN_DPKG_DEB dpkg-deb)
    if(TESSORAN_DPKG_DEB)
        add_test(NAME package_deb
                 COMMAND sh "${PROJECT_SOURCE_DIR}/packaging/check_deb.sh" "${CMAKE_BINARY_DIR}")
        set_tests_properties(package_deb PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE)
    endif()
endif()
