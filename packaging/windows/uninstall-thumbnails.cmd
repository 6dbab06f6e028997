@echo off
rem Removes this user's registration of velmora-thumbnails.dll.
regsvr32 /u /s "%~dp0velmora-thumbnails.dll"
if errorlevel 1 (
  echo velmora-thumbnails.dll could not be unregistered.
  exit /b 1
)
echo Thumbnails of DXF files are off.
