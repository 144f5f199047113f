#!/bin/sh
# Runs a Windows program under Wine with the Japanese locale: ANSI and OEM code page 932.
export LC_ALL=ja_JP.UTF-8
export WINEDEBUG=-all
case " $* " in
  *" --gtest_list_tests "*)
    # The Windows C library ends the lines of the test list with CR LF; CMake's test discovery
    # reads LF line ends and would keep the CR in the names.
    listing=$(wine "$@")
    status=$?
    printf '%s\n' "$listing" | tr -d '\r'
    exit $status
    ;;
esac
exec wine "$@"
