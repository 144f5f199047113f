#!/bin/sh
# Runs a Windows program under Wine with the Japanese locale: ANSI and OEM code page 932.
export LC_ALL=ja_JP.UTF-8
export WINEDEBUG=-all
exec wine "$@"
