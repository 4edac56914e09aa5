# Writes the manual page of zielwerk-cli from its own --help and --version
# (help2man) with German headings, compressed as Debian wants it:
# cmake -DHELP2MAN=... -DPROGRAM=... -DINCLUDE=... -DDATE=YYYY-MM-DD -DOUTPUT=....1.gz -P manpage.cmake
get_filename_component(plain ${OUTPUT} NAME_WLE)
get_filename_component(directory ${OUTPUT} DIRECTORY)
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help failed")
endif()
# help2man knows a synopsis by "Usage:" and "or:" lines, each on one line; the
# usage's German words are "Aufruf:" and an indented repetition of the
# program's name, and its first form goes on in a second line.
string(REGEX REPLACE "^Aufruf:" "Usage:" help "${help}")
string(REGEX REPLACE "\n +\\[" " [" help "${help}")
string(REPLACE "\n       zielwerk-cli" "\n   or: zielwerk-cli" help "${help}")
# The example under each option goes into the page's own section of examples,
# the options into theirs.
# (CMake's expressions know no counted repetition: the 23 blanks of the indentation.)
set(indent "\n                       ")
string(REGEX MATCHALL "${indent}zielwerk-cli [^\n]*" examples "${help}")
string(REGEX REPLACE "${indent}zielwerk-cli [^\n]*" "" help "${help}")
string(REPLACE "\n\n  /P:" "\n\nOptions:\n  /P:" help "${help}")
set(include ${directory}/${plain}.h2m)
file(READ ${INCLUDE} page_sections)
string(REPLACE "${indent}" "\n" examples "${examples}")
string(REPLACE "-" "\\-" examples "${examples}")
list(JOIN examples "" examples)
file(WRITE ${include} "${page_sections}\n[EXAMPLES]\n.nf${examples}\n.fi\n")
set(usage ${directory}/${plain}.help)
file(WRITE ${usage} "${help}")
set(wrapper ${directory}/${plain}.sh)
file(WRITE ${wrapper} "#!/bin/sh\n[ \"$1\" = --help ] && exec cat \"${usage}\"\nexec \"${PROGRAM}\" \"$@\"\n")
file(CHMOD ${wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(
    COMMAND ${HELP2MAN} --no-info --locale=C.UTF-8 --section=1 --manual=Benutzerbefehle
            --include=${include} --name=Deploy\ eines\ Zielwerk-Projekts\ ohne\ Fenster ${wrapper}
    OUTPUT_VARIABLE page RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "help2man failed for ${PROGRAM}")
endif()
# The date of the release, which mandoc reads, not help2man's month of the build.
string(REGEX REPLACE "(\n\\.TH [^ ]+ \"1\") \"[^\"]*\"" "\\1 \"${DATE}\"" page "${page}")
foreach(heading "NAME;BEZEICHNUNG" "SYNOPSIS;ÜBERSICHT" "DESCRIPTION;BESCHREIBUNG"
        "OPTIONS;OPTIONEN" "EXAMPLES;BEISPIELE" "SEE ALSO;SIEHE AUCH")
    list(GET heading 0 english)
    list(GET heading 1 german)
    string(REPLACE ".SH ${english}\n" ".SH ${german}\n" page "${page}")
    string(REPLACE ".SH \"${english}\"\n" ".SH \"${german}\"\n" page "${page}")
endforeach()
file(WRITE ${directory}/${plain} "${page}")
execute_process(COMMAND gzip -9nf ${directory}/${plain} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip failed for ${directory}/${plain}")
endif()
