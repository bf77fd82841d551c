; The Windows installer: a per-user install (no administrator rights) into
; %LOCALAPPDATA%\Programs\Tessoran, a Start-menu entry, and an uninstaller
; listed in the user's "Apps" settings. Built by make-release.sh:
;   makensis -DVERSION=1.0.0 -DSTAGE=<folder with the files> -DOUTFILE=<installer.exe> tessoran.nsi
Unicode true
; A 64-bit installer: the programs are 64-bit, and so every Windows it can run on.
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define NAME "Pellucar - Tessoran"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\PellucarTessoran"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Tessoran"
InstallDirRegKey HKCU "Software\Pellucar\Tessoran" "InstallDir"
Icon "${STAGE}\logo.ico"
UninstallIcon "${STAGE}\logo.ico"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${NAME}"
VIAddVersionKey "FileDescription" "${NAME} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Pellucar"

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles
LicenseData "${STAGE}\LICENSES.txt"

Section "Tessoran"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File "${STAGE}\tessoran.exe"
    File "${STAGE}\tessoran-cli.exe"
    File "${STAGE}\logo.ico"
    File "${STAGE}\logo.png"
    File "${STAGE}\README.txt"
    File "${STAGE}\LICENSES.txt"
    SetOutPath "$INSTDIR\licenses"
    File "${STAGE}\licenses\*.*"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateDirectory "$SMPROGRAMS\${NAME}"
    CreateShortcut "$SMPROGRAMS\${NAME}\${NAME}.lnk" "$INSTDIR\tessoran.exe" "" "$INSTDIR\logo.ico"
    CreateShortcut "$SMPROGRAMS\${NAME}\Uninstall ${NAME}.lnk" "$INSTDIR\uninstall.exe"
    WriteRegStr HKCU "Software\Pellucar\Tessoran" "InstallDir" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Pellucar"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\logo.ico"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes only what the installer put there: the user's settings and undo
; journals in %USERPROFILE%\.pellucar_tessoran stay.
Section "Uninstall"
    SetShellVarContext current
    Delete "$INSTDIR\tessoran.exe"
    Delete "$INSTDIR\tessoran-cli.exe"
    Delete "$INSTDIR\logo.ico"
    Delete "$INSTDIR\logo.png"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LICENSES.txt"
    RMDir /r "$INSTDIR\licenses"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${NAME}\${NAME}.lnk"
    Delete "$SMPROGRAMS\${NAME}\Uninstall ${NAME}.lnk"
    RMDir "$SMPROGRAMS\${NAME}"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    DeleteRegKey HKCU "Software\Pellucar\Tessoran"
    DeleteRegKey /ifempty HKCU "Software\Pellucar"
SectionEnd
