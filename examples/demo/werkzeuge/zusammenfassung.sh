#!/bin/sh
# Captured post-copy operation: its lines go into the status report.
# $1 = deployed application directory, $2 = reference version
echo "Zusammenfassung für $1"
echo "Soll-Version: $2"
find "$1" -type f | sort | sed "s|^$1/|  verteilt: |"
echo "Hinweis auf dem Fehlerkanal" >&2
