# Installs the udev rule into a folder udev reads, chosen from the prefix of this installation
# (cmake --install --prefix, CPack's /usr), not the one configured. DESTDIR is honoured by
# file(INSTALL). Set by the caller: RX_UDEV_RULE (the file), RX_UDEV_RULES_DIR (a packager's
# folder; empty to choose here).

string(REGEX REPLACE "/+$" "" _rx_prefix "${CMAKE_INSTALL_PREFIX}")
if(RX_UDEV_RULES_DIR)
    set(_rx_dir "${RX_UDEV_RULES_DIR}")
    if(NOT IS_ABSOLUTE "${_rx_dir}")
        set(_rx_dir "${_rx_prefix}/${_rx_dir}")
    endif()
elseif(_rx_prefix STREQUAL "/usr")
    set(_rx_dir /usr/lib/udev/rules.d)
elseif(_rx_prefix STREQUAL "/usr/local")
    # udev's folder for the local administrator's rules: older udev versions do not read
    # /usr/local/lib/udev/rules.d.
    set(_rx_dir /etc/udev/rules.d)
else()
    # A private prefix: the rule goes with the rest, and the note below says how to use it.
    set(_rx_dir "${_rx_prefix}/lib/udev/rules.d")
endif()

get_filename_component(_rx_name "${RX_UDEV_RULE}" NAME)
string(FIND "${_rx_dir}/" "${_rx_prefix}/" _rx_at)
if(NOT _rx_at EQUAL 0)
    # Outside the prefix, as CMake's own absolute destinations: packagers' checks apply.
    list(APPEND CMAKE_ABSOLUTE_DESTINATION_FILES "${_rx_dir}/${_rx_name}")
    if(CMAKE_WARN_ON_ABSOLUTE_INSTALL_DESTINATION)
        message(WARNING "ABSOLUTE path INSTALL DESTINATION : ${_rx_dir}/${_rx_name}")
    endif()
    if(CMAKE_ERROR_ON_ABSOLUTE_INSTALL_DESTINATION)
        message(FATAL_ERROR "ABSOLUTE path INSTALL DESTINATION forbidden (by caller): "
                            "${_rx_dir}/${_rx_name}")
    endif()
endif()
file(INSTALL DESTINATION "${_rx_dir}" TYPE FILE FILES "${RX_UDEV_RULE}")
if(NOT _rx_dir MATCHES "^/(etc|run|usr/lib|usr/local/lib|lib)/udev/rules\\.d$")
    message(NOTICE "Note: udev does not read ${_rx_dir}, so the rule there gives no access to "
                   "the mouse. To use it, as root: cp ${_rx_dir}/${_rx_name} /etc/udev/rules.d/ "
                   "&& udevadm control --reload, then plug the mouse in again.")
endif()
