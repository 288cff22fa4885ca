; The Windows x64 installer of gaussco1, in Russian: the files of the ZIP
; into Program Files for every user of the machine, a Start-menu entry that
; opens a console in the user's Documents folder running the program, the
; folder on the current user's PATH if asked (on by default), and an
; uninstaller in "Apps and features". /S installs and uninstalls silently.
;
;   makensis -DVERSION=<version> -DFILE_VERSION=<a.b.c.d> -DFILES=<folder of the ZIP's files> -DOUTFILE=<installer> gaussco1.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel admin

!include MUI2.nsh
!include LogicLib.nsh
!include WinMessages.nsh
!include x64.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\gaussco1"
!define ENVIRONMENT_KEY "Environment"
; Whether the installer put the folder on the PATH, kept for the uninstaller.
!define PATH_ADDED_VALUE "PathAdded"

Name "gaussco1 ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\gaussco1"
BrandingText "gaussco1 ${VERSION}"

VIProductVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=1049 "ProductName" "gaussco1"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка gaussco1"
VIAddVersionKey /LANG=1049 "LegalCopyright" "The gaussco1 developers, MIT"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${FILES}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "gaussco1 (программа, руководство, README)" SectionProgram
    SectionIn RO
    SetOutPath "$INSTDIR"
    File "${FILES}\gaussco1.exe"
    File "${FILES}\gaussco1.txt"
    File "${FILES}\README.txt"
    File "${FILES}\LICENSE.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; cmd.exe expands the user's own profile folder when the entry is opened;
    ; the console stays open at its prompt once the program ends.
    CreateShortcut "$SMPROGRAMS\gaussco1.lnk" "$SYSDIR\cmd.exe" \
        '/k cd /d "%USERPROFILE%\Documents" && "$INSTDIR\gaussco1.exe"' "$INSTDIR\gaussco1.exe" 0 \
        SW_SHOWNORMAL "" "Решение систем линейных уравнений методом Гаусса"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "gaussco1 ${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The gaussco1 developers"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\gaussco1.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" 4096
SectionEnd

Section "Добавить папку программы в PATH (для текущего пользователя)" SectionPath
    ReadRegStr $0 HKCU "${ENVIRONMENT_KEY}" "Path"
    ${If} $0 == ""
        WriteRegExpandStr HKCU "${ENVIRONMENT_KEY}" "Path" "$INSTDIR"
    ${Else}
        WriteRegExpandStr HKCU "${ENVIRONMENT_KEY}" "Path" "$0;$INSTDIR"
    ${EndIf}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "${PATH_ADDED_VALUE}" 1
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionProgram} "Программа gaussco1.exe, её руководство и README."
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionPath} \
        "Команда gaussco1 в любой новой консоли: папка программы в переменной PATH текущего пользователя."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; $0: the current user's PATH without the item $INSTDIR (every time it is
; there); the other items keep their order.
Function un.PathWithoutFolder
    ReadRegStr $1 HKCU "${ENVIRONMENT_KEY}" "Path"
    StrCpy $0 ""
    ${DoWhile} $1 != ""
        ; $2: the first item of $1, up to its ';' or its end.
        StrCpy $3 0
        ${Do}
            StrCpy $4 $1 1 $3
            ${IfThen} $4 == ";" ${|} ${ExitDo} ${|}
            ${IfThen} $4 == "" ${|} ${ExitDo} ${|}
            IntOp $3 $3 + 1
        ${Loop}
        StrCpy $2 $1 $3
        IntOp $3 $3 + 1
        StrCpy $1 $1 "" $3
        ${If} $2 != "$INSTDIR"
            ${If} $0 == ""
                StrCpy $0 $2
            ${Else}
                StrCpy $0 "$0;$2"
            ${EndIf}
        ${EndIf}
    ${Loop}
FunctionEnd

Section "Uninstall"
    ReadRegDWORD $5 HKLM "${UNINSTALL_KEY}" "${PATH_ADDED_VALUE}"
    ${If} $5 == 1
        Call un.PathWithoutFolder
        ${If} $0 == ""
            DeleteRegValue HKCU "${ENVIRONMENT_KEY}" "Path"
        ${Else}
            WriteRegExpandStr HKCU "${ENVIRONMENT_KEY}" "Path" "$0"
        ${EndIf}
        SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
    ${EndIf}
    Delete "$SMPROGRAMS\gaussco1.lnk"
    Delete "$INSTDIR\gaussco1.exe"
    Delete "$INSTDIR\gaussco1.txt"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
