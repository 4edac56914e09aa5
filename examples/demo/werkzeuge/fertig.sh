#!/bin/sh
# Launched post-copy operation: runs in its own directory and is waited for.
# $1 = deployed application directory
date '+Deploy fertig: %Y-%m-%d %H:%M:%S' > "$1/fertig.txt"
