# The Debian package: `cpack` in a configured build folder (scripts/package does it all).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME colorballs)
set(CPACK_PACKAGE_VENDOR "The Colorballs developers")
set(CPACK_PACKAGE_CONTACT "The Colorballs developers <games@colorballs.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "puzzle game: clear groups of same-coloured balls")
# CPack puts the summary on the first line and indents these lines below it.
set(CPACK_PACKAGE_DESCRIPTION
    "컬러볼 (Colorballs) is a portrait puzzle game with a Korean interface. Click a
ball that touches a ball of its own colour and the whole group vanishes; the
balls above fall, emptied columns close up and new ones roll in from the
left. Four modes, two items, best scores and a saved game; playable with the
mouse, a touch screen or the keyboard.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://colorballs.org/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The shared libraries' packages come from dpkg-shlibdeps; the Korean font is found through
# fontconfig at run time, so nothing links to it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-nanum, fontconfig")
include(CPack)
