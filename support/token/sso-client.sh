#!/bin/sh
# Stand-in for the platform's single-sign-on client. Run as
#   sso-client.sh <folder> <identity type> <token>
# it keeps its arguments, one a line, in <folder>/args and answers with
# <folder>/answer; with <folder>/hang present it never answers.
folder=$1
shift
printf '%s\n' "$@" > "$folder/args"
if [ -f "$folder/hang" ]; then
    exec sleep 600
fi
cat "$folder/answer"
