# `cpack` in a configured build folder makes an archive of the installed files (TGZ by default;
# `cpack -G ZIP` and the like for others). The Debian package is built by debhelper from debian/
# (scripts/package).
set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME colorballs)
set(CPACK_PACKAGE_VENDOR "The Colorballs developers")
set(CPACK_PACKAGE_CONTACT "The Colorballs developers <games@colorballs.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "puzzle game: clear groups of same-coloured balls")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://colorballs.org/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
