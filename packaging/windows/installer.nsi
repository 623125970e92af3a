; The Windows installer of Quorvel, built by scripts/windows/build-installer.sh with makensis from
; the editor's zip. Defined on makensis' command line:
;   ARCH      x86_64 or i686          VERSION   the editor's version
;   STAGE     the unpacked zip        ICON      the application icon
;   OUTFILE   the installer to write  SIZE_KB   the installed files' size in KB
;   FILES     an include file of SetOutPath/File lines, one per file of the zip
;   UNFILES   an include file of Delete/RMDir lines removing exactly those files
;
; Run normally, it installs for the current user without administrator rights, under
; %LOCALAPPDATA%\Programs\Quorvel with its registry entries under HKCU; run elevated, it installs
; for every user under Program Files with its entries under HKLM. /CurrentUser keeps a per-user
; install when elevated. The editor is offered under "Open with" for .htm and .html pages; the
; default handler of those types is left as it was.

; The installer has the editor's bitness: a 64-bit installer writes the 64-bit views of the
; registry and Program Files, and runs where the 64-bit editor runs.
!if ${ARCH} == "x86_64"
  Target amd64-unicode
!else
  Target x86-unicode
!endif
ManifestDPIAware true
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "Quorvel"
!define DISPLAY_NAME "Quorvel 网页编辑器"
!define PUBLISHER "Quorvel team"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvel"
!define PROGID "Quorvel.Page"

Name "${DISPLAY_NAME}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "${DISPLAY_NAME}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "© 2026 Quorvel team, MIT 许可证"
VIAddVersionKey /LANG=2052 "FileDescription" "${DISPLAY_NAME} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"

Var AllUsers

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_LICENSEPAGE_TEXT_TOP "Quorvel 以 MIT 许可证发布。它静态链接的程序库的许可证在安装文件夹的 licences 文件夹中。"
; The bottom text names the button by its own caption (the language file's text names another).
!define MUI_LICENSEPAGE_TEXT_BOTTOM "如果你接受许可证的条款，请点击 [我接受(I)] 继续安装。你必须接受才能安装 $(^NameDA)。"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Quorvel.exe"
!define MUI_FINISHPAGE_RUN_TEXT "运行 Quorvel"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; Chooses who the install is for: every user when elevated (unless /CurrentUser), else this user.
Function .onInit
  StrCpy $AllUsers 0
  UserInfo::GetAccountType
  Pop $0
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/CurrentUser" $2
  ${If} $0 == "Admin"
  ${AndIf} ${Errors}
    StrCpy $AllUsers 1
  ${EndIf}
  ${If} $AllUsers == 1
    SetShellVarContext all
    ${If} $INSTDIR == ""
      !if ${ARCH} == "x86_64"
        StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
      !else
        StrCpy $INSTDIR "$PROGRAMFILES\${PRODUCT}"
      !endif
    ${EndIf}
  ${Else}
    SetShellVarContext current
    ${If} $INSTDIR == ""
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${PRODUCT}"
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "Quorvel"
  !include "${FILES}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Quorvel.exe" "" "$INSTDIR\Quorvel.exe" 0 \
    SW_SHOWNORMAL "" "编辑单个 HTML 网页，支持本地插件"

  ; "Open with" for .htm and .html: a program id of our own listed among each type's choices, and
  ; the application's entry; the types' default stays as it was.
  WriteRegStr SHCTX "Software\Classes\${PROGID}" "" "HTML 网页"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\Quorvel.exe,0"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\Quorvel.exe" "%1"'
  WriteRegStr SHCTX "Software\Classes\.htm\OpenWithProgids" "${PROGID}" ""
  WriteRegStr SHCTX "Software\Classes\.html\OpenWithProgids" "${PROGID}" ""
  WriteRegStr SHCTX "Software\Classes\Applications\Quorvel.exe" "FriendlyAppName" "${DISPLAY_NAME}"
  WriteRegStr SHCTX "Software\Classes\Applications\Quorvel.exe\shell\open\command" "" '"$INSTDIR\Quorvel.exe" "%1"'
  WriteRegStr SHCTX "Software\Classes\Applications\Quorvel.exe\SupportedTypes" ".htm" ""
  WriteRegStr SHCTX "Software\Classes\Applications\Quorvel.exe\SupportedTypes" ".html" ""

  ; The entry in the system's list of installed programs.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${DISPLAY_NAME}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Quorvel.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ; The size of what this installer put there: the folder may hold the user's own files, or be
  ; one of the user's choosing (C:\, the Desktop) that no installer should walk through.
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}

  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

; The uninstaller works in the context its install was made in: every user's when the machine's
; entry names this folder. Removing that install takes an administrator's rights: without them
; every delete under Program Files and HKLM would fail quietly and the run still end as done, so
; it stops at once, says why, and ends with an error.
Function un.onInit
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != "Admin"
      MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} 是为这台计算机的所有用户安装的，卸载它需要管理员权限。$\r$\n请以管理员身份运行卸载程序。" /SD IDOK
      SetErrorLevel 5
      Quit
    ${EndIf}
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
FunctionEnd

; Removes what the installer put there, file by file: plug-ins and pages of the user's own in the
; folder stay, and so does any folder that still holds them.
Section "Uninstall"
  !include "${UNFILES}"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"

  DeleteRegKey SHCTX "Software\Classes\${PROGID}"
  DeleteRegValue SHCTX "Software\Classes\.htm\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.htm\OpenWithProgids"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.htm"
  DeleteRegValue SHCTX "Software\Classes\.html\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.html\OpenWithProgids"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.html"
  DeleteRegKey SHCTX "Software\Classes\Applications\Quorvel.exe"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"

  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
