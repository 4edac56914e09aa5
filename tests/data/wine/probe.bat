@echo off
rem A batch file run through Wine's cmd: a line, then exit code 7.
echo batch:%~1
exit /b 7
