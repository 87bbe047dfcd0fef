# The Debian package: `cpack -G DEB` in the build directory (scripts/package does it and checks the
# result) makes salesdocs_<version>_<arch>.deb from the install rules, with the /usr prefix.

set(CPACK_PACKAGE_NAME salesdocs)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "salesdocs")
set(SALESDOCS_PACKAGE_CONTACT "salesdocs maintainers <root@localhost>"
    CACHE STRING "The package's Maintainer field: name <address>")
set(CPACK_PACKAGE_CONTACT "${SALESDOCS_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "daily sales documents for the cloud warehouse from a venue database")
set(CPACK_PACKAGE_DESCRIPTION
    "For one business day, writes every outlet's sales document for the cloud warehouse from the venue's
point-of-sale database (SQL Server through unixODBC and FreeTDS, or a SQLite file), all of the day or
nothing. A desktop program for the operator, salesdocs-cli for schedulers, and systemd units that run it
every morning for one or more venues (installed disabled).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the programs link (Qt Core, Gui, Widgets, SQLite, unixODBC's driver manager,
# the C++ runtime) come from dpkg-shlibdeps with their minimum versions. What the programs load at
# run time is named here: the FreeTDS ODBC driver that unixODBC loads for SQL Server, odbcinst (the
# maintainer script registers the driver with it), and the CJK font that the window's Chinese text
# needs. SQLite is named again with the version the statements need (they hold a FULL JOIN): the
# symbols the programs link are older than that.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsqlite3-0 (>= 3.39.0), tdsodbc, odbcinst, fonts-wqy-zenhei")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
    ${PROJECT_SOURCE_DIR}/packaging/debian/prerm
    ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR TGZ)
include(CPack)
