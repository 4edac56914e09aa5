# Writes the manual page of zielwerk-cli from its own --help and --version
# (help2man) with German headings, compressed as Debian wants it:
# cmake -DHELP2MAN=... -DPROGRAM=... -DINCLUDE=... -DOUTPUT=....1.gz -P manpage.cmake
get_filename_component(plain ${OUTPUT} NAME_WLE)
get_filename_component(directory ${OUTPUT} DIRECTORY)
# help2man knows a synopsis by "Usage:" and "or:", the usage's German words
# are "Aufruf:" and an indented repetition of the program's name.
set(wrapper ${directory}/${plain}.help)
file(WRITE ${wrapper} "#!/bin/sh\n\"${PROGRAM}\" \"$@\" | sed -e 's/^Aufruf:/Usage:/' "
                      "-e 's/^       zielwerk-cli/   or: zielwerk-cli/'\n")
file(CHMOD ${wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(
    COMMAND ${HELP2MAN} --no-info --locale=C.UTF-8 --section=1 --manual=Benutzerbefehle
            --include=${INCLUDE} --name=Deploy\ eines\ Zielwerk-Projekts\ ohne\ Fenster ${wrapper}
    OUTPUT_VARIABLE page RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "help2man failed for ${PROGRAM}")
endif()
foreach(heading "NAME;BEZEICHNUNG" "SYNOPSIS;ÜBERSICHT" "DESCRIPTION;BESCHREIBUNG")
    list(GET heading 0 english)
    list(GET heading 1 german)
    string(REPLACE ".SH ${english}\n" ".SH ${german}\n" page "${page}")
endforeach()
file(WRITE ${directory}/${plain} "${page}")
execute_process(COMMAND gzip -9nf ${directory}/${plain} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip failed for ${directory}/${plain}")
endif()
