; Installer of VELQRegistraPropostas for Windows: per user, without administrator rights.
; Built by build.sh, which passes VERSION, OUTFILE, ICON and the lists of files (FILES_NSH, UNFILES_NSH).
; The program is 64-bit, and so is the installer (wine without 32-bit support runs it too).
Target amd64-unicode
!include "MUI2.nsh"

!define PRODUCT "VELQRegistraPropostas"
!define PRODUCT_TITLE "VELQ Registro de Propostas"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define CLASSES "Software\Classes"

Name "${PRODUCT_TITLE} ${VERSION}"
; The line under every page names the program, not the tool that made the installer.
BrandingText "${PRODUCT_TITLE} ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "Software\${PRODUCT}" "InstallDir"
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1046 "ProductName" "${PRODUCT_TITLE}"
VIAddVersionKey /LANG=1046 "FileDescription" "Instalador do ${PRODUCT_TITLE}"
VIAddVersionKey /LANG=1046 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1046 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1046 "LegalCopyright" ""

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PRODUCT}.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\LEIA-ME.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Mostrar o guia do usuário (LEIA-ME.txt)"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
; The uninstaller says before it starts that the user's files stay.
!define MUI_UNCONFIRMPAGE_TEXT_TOP "O ${PRODUCT_TITLE} será removido da pasta abaixo. Os seus arquivos de \
processo (.KRD) e de propostas (.PRO), os relatórios e as planilhas não serão apagados, nem o trabalho \
digitado guardado em $LOCALAPPDATA\${PRODUCT}."

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

; ext: ".KRD"; progid: the class name; description: what Explorer shows as the file's type.
!macro Associate ext progid description
    WriteRegStr HKCU "${CLASSES}\${progid}" "" "${description}"
    WriteRegStr HKCU "${CLASSES}\${progid}\DefaultIcon" "" "$INSTDIR\${PRODUCT}.exe,0"
    WriteRegStr HKCU "${CLASSES}\${progid}\shell\open\command" "" '"$INSTDIR\${PRODUCT}.exe" "%1"'
    WriteRegStr HKCU "${CLASSES}\${ext}" "" "${progid}"
    WriteRegStr HKCU "${CLASSES}\${ext}\OpenWithProgids" "${progid}" ""
!macroend

!macro Dissociate ext progid
    ReadRegStr $0 HKCU "${CLASSES}\${ext}" ""
    StrCmp $0 "${progid}" 0 +2
    DeleteRegValue HKCU "${CLASSES}\${ext}" ""
    DeleteRegValue HKCU "${CLASSES}\${ext}\OpenWithProgids" "${progid}"
    DeleteRegKey /ifempty HKCU "${CLASSES}\${ext}\OpenWithProgids"
    DeleteRegKey /ifempty HKCU "${CLASSES}\${ext}"
    DeleteRegKey HKCU "${CLASSES}\${progid}"
!macroend

Section "Programa" SecPrograma
    SectionIn RO
    SetShellVarContext current
    !include "${FILES_NSH}"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\Desinstalar.exe"

    CreateShortcut "$SMPROGRAMS\${PRODUCT_TITLE}.lnk" "$INSTDIR\${PRODUCT}.exe" "" "$INSTDIR\${PRODUCT}.exe" 0

    !insertmacro Associate ".KRD" "${PRODUCT}.Processo" "Processo ou cotação para propostas"
    !insertmacro Associate ".PRO" "${PRODUCT}.Proposta" "Arquivo de propostas"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

    WriteRegStr HKCU "Software\${PRODUCT}" "InstallDir" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_TITLE}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT}.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Desinstalar.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Desinstalar.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes exactly what was installed: a folder chosen by the user keeps whatever else it holds, the user's .PRO
; files among them, and the typed work kept in the user's data folder stays.
Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\${PRODUCT_TITLE}.lnk"
    !insertmacro Dissociate ".KRD" "${PRODUCT}.Processo"
    !insertmacro Dissociate ".PRO" "${PRODUCT}.Proposta"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
    !include "${UNFILES_NSH}"
    Delete "$INSTDIR\Desinstalar.exe"
    RMDir "$INSTDIR"
    IfFileExists "$INSTDIR\*.*" 0 +2
    DetailPrint "A pasta $INSTDIR foi mantida: ela guarda arquivos seus, que não foram apagados."
    DetailPrint "Os arquivos de processo (.KRD) e de propostas (.PRO) não foram apagados."
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    DeleteRegKey HKCU "Software\${PRODUCT}"
SectionEnd
