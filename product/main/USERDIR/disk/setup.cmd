@ECHO OFF
REM Kelvane Oravel 7.1: activates the display driver.
REM The installer runs this from the disk directory as: setup orv
IF NOT "%1"=="orv" GOTO usage
IF NOT EXIST zizoro.dll GOTO missing
IF NOT EXIST ..\dll MD ..\dll
COPY zizoro.dll ..\dll\ZIZORO.DLL
IF NOT EXIST ..\dll\ZIZORO.DLL GOTO failed
COPY orvmode.dat ..\ACTIVE.ORV
ECHO Kelvane Oravel display driver activated.
EXIT 0
:usage
ECHO Usage: setup orv
EXIT 1
:missing
ECHO The display driver zizoro.dll is missing from the disk directory.
EXIT 2
:failed
ECHO The display driver could not be copied.
EXIT 3
