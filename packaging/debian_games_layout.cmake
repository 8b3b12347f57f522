# Run by cpack on its staged tree before the package is made (CPACK_PRE_BUILD_SCRIPTS).
#
# Debian keeps games apart: their programs in /usr/games, their data in /usr/share/games, and
# lintian refuses a package of the games section with programs in /usr/bin. The programs find
# their data in either layout (src/app/data_folders.h), so the tree `cmake --install` lays out
# is moved into Debian's here, and nothing else changes.
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(RENAME "${usr}/bin" "${usr}/games")
file(MAKE_DIRECTORY "${usr}/share/games")
file(RENAME "${usr}/share/zorvane" "${usr}/share/games/zorvane")
