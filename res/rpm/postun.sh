# After the last version is erased ($1 is 0), drops its udev rule from udev's memory; an
# upgrade keeps the rule. No udev (a container, a chroot) is no error.
if [ "$1" -eq 0 ]; then
    udevadm control --reload-rules >/dev/null 2>&1 || :
fi
