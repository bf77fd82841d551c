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
    install(FILES "${PROJECT_SOURCE_DIR}/packaging/io.github.pellucar.tessoran.desktop"
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES "${PROJECT_SOURCE_DIR}/packaging/io.github.pellucar.tessoran.metainfo.xml"
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tessoran)
    foreach(size IN ITEMS 16 32 48 64 128 256)
        install(FILES "${TESSORAN_RESOURCES}/hicolor/${size}x${size}/tessoran.png"
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    install(FILES "${TESSORAN_RESOURCES}/logo.svg"
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
            RENAME tessoran.svg)
endif()

# The man pages and the shell completions, made from tessoran-cli's table of
# commands by tessoran-cli-docs, and the package's changelog, compressed as
# Debian keeps them.
if(UNIX AND NOT APPLE AND NOT CMAKE_CROSSCOMPILING AND TARGET tessoran-cli-docs)
    find_program(TESSORAN_GZIP gzip REQUIRED)
    set(docs "${CMAKE_BINARY_DIR}/generated-docs")
    set(generated "${docs}/tessoran-cli.1" "${docs}/tessoran.1" "${docs}/tessoran-cli.bash"
                  "${docs}/_tessoran-cli" "${docs}/tessoran-cli.fish")
    add_custom_command(OUTPUT ${generated}
        COMMAND tessoran-cli-docs "${docs}"
        DEPENDS tessoran-cli-docs
        COMMENT "Writing the man pages and completions of tessoran-cli"
        VERBATIM)
    set(compressed "${docs}/tessoran-cli.1.gz" "${docs}/tessoran.1.gz" "${docs}/changelog.gz")
    add_custom_command(OUTPUT ${compressed}
        COMMAND ${TESSORAN_GZIP} -9n -c "${docs}/tessoran-cli.1" > "${docs}/tessoran-cli.1.gz"
        COMMAND ${TESSORAN_GZIP} -9n -c "${docs}/tessoran.1" > "${docs}/tessoran.1.gz"
        COMMAND ${TESSORAN_GZIP} -9n -c "${PROJECT_SOURCE_DIR}/packaging/changelog" > "${docs}/changelog.gz"
        DEPENDS ${generated} "${PROJECT_SOURCE_DIR}/packaging/changelog"
        VERBATIM)
    add_custom_target(tessoran_docs ALL DEPENDS ${generated} ${compressed})
    install(FILES "${docs}/tessoran-cli.1.gz" "${docs}/tessoran.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES "${docs}/tessoran-cli.bash" DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
            RENAME tessoran-cli)
    install(FILES "${docs}/_tessoran-cli" DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
    install(FILES "${docs}/tessoran-cli.fish" DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
    install(FILES "${docs}/changelog.gz" DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tessoran)
endif()

# The Debian package.
set(CPACK_PACKAGE_NAME "tessoran")
set(CPACK_PACKAGE_VENDOR "Pellucar")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Pellucar - Tessoran: brings texture libraries to one naming scheme")
# Lines of at most 80 characters, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
    "Tessoran renames the material variant folders of a texture library to one
numbered pattern and the texture maps inside them after the folder and the
detected map type, in the names of Unreal, Unity, Godot, glTF or a studio's
own. Every run can be previewed first and undone afterwards. Includes the
desktop program and the tessoran-cli command-line front end.")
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
