@echo off
rem Registers velmora-thumbnails.dll for this user: Explorer then shows
rem thumbnails of .dxf files. No administrator rights are needed.
regsvr32 /s "%~dp0velmora-thumbnails.dll"
if errorlevel 1 (
  echo velmora-thumbnails.dll could not be registered.
  exit /b 1
)
echo Thumbnails of DXF files are on. uninstall-thumbnails.cmd turns them off.
