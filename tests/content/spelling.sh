#!/bin/sh
# Every article page, spelled as aspell's American English dictionary and
# the issue's own word list (content/words.txt: names, boards, terms of the trade) have
# it. A new word that is right goes into the list; a typo gets fixed.
set -eu
root=$1
status=0
for page in "$root"/content/*/*.txt; do
  case $page in */unit.txt|*/help-*.txt) continue ;; esac
  unknown=$(sed 's/\x1b\[[0-9;]*[A-Za-z]//g' "$page" |
    aspell --lang=en_US --encoding=utf-8 --personal="$root/content/words.txt" list | sort -u | tr '\n' ' ')
  if [ -n "$unknown" ]; then
    echo "${page#$root/}: $unknown"
    status=1
  fi
done
exit $status
