# Makes the udev rule take effect at once, so that a mouse already plugged in becomes the
# logged-in user's without unplugging it. No udev (a container, a chroot) is no error.
{ udevadm control --reload-rules && udevadm trigger --subsystem-match=hidraw; } >/dev/null 2>&1 || :
