# The checks only a real Windows can make, run from the folder that
# `cmake --build build-windows --target windows_checks` fills (copy it over):
#   powershell -ExecutionPolicy Bypass -File windows-checks.ps1
# As an administrator: it installs and removes the MSI.
$ErrorActionPreference = 'Stop'
$here = Split-Path -Parent $MyInvocation.MyCommand.Path
$msi = Get-ChildItem $here -Filter 'quorvel-*.msi' | Select-Object -First 1
$failed = 0
function Check($what, $ok) {
  if ($ok) { Write-Host "ok    $what" } else { Write-Host "FAIL  $what"; $script:failed++ }
}

# 1. The installer against the Windows Installer's own rules (ICE, among them
#    ICE43 for the Start menu's component), where the validation tool of the
#    Windows SDK is installed.
$msival = Get-ChildItem "${env:ProgramFiles(x86)}\Windows Kits\10\bin\*\x86\msival2.exe" -ErrorAction SilentlyContinue | Select-Object -Last 1
$cub = Get-ChildItem "${env:ProgramFiles(x86)}\Windows Kits\10\bin\*\x86\darice.cub" -ErrorAction SilentlyContinue | Select-Object -Last 1
if ($msival -and $cub) {
  & $msival.FullName $msi.FullName $cub.FullName -f | Tee-Object -FilePath "$here\msival.log"
  Check 'MSI validation (msival.log)' (-not (Select-String -Path "$here\msival.log" -Pattern 'ERROR' -Quiet))
} else { Write-Host 'skip  MSI validation: msival2.exe and darice.cub of the Windows SDK not found' }

# Before Windows 10 (build 10240) the installer must refuse; nothing else
# can be checked there.
if ([Environment]::OSVersion.Version.Build -lt 10240) {
  $p = Start-Process msiexec -ArgumentList '/i', "`"$($msi.FullName)`"", '/qn' -Wait -PassThru
  Check "refused before Windows 10 (exit code $($p.ExitCode))" ($p.ExitCode -eq 1603)
  Check 'nothing installed' (-not (Test-Path (Join-Path $env:ProgramFiles 'Quorvel')))
  Write-Host '      Without /qn it says "Quorvel braucht Windows 10 oder neuer ...".'
  if ($failed -gt 0) { exit 1 } else { exit 0 }
}

# 2. Silent install, both Start menu entries for every account, the program's DPI awareness.
$p = Start-Process msiexec -ArgumentList '/i', "`"$($msi.FullName)`"", '/qn', '/l*v', "`"$here\install.log`"" -Wait -PassThru
Check 'silent install' ($p.ExitCode -eq 0)
$dir = Join-Path $env:ProgramFiles 'Quorvel'
$menu = Join-Path $env:ProgramData 'Microsoft\Windows\Start Menu\Programs'
Check 'quorvel.exe installed' (Test-Path "$dir\quorvel.exe")
Check 'Start menu "Quorvel" for all accounts' (Test-Path "$menu\Quorvel.lnk")
Check 'Start menu "Quorvel (frische Beispieldatenbank)"' (Test-Path "$menu\Quorvel (frische Beispieldatenbank).lnk")

# 2a. Both entries and the uninstall entry with the program's icon, the
#     uninstall entry naming the folder, the launcher with its version block.
$shell = New-Object -ComObject WScript.Shell
foreach ($name in 'Quorvel', 'Quorvel (frische Beispieldatenbank)') {
  $link = $shell.CreateShortcut("$menu\$name.lnk")
  Check "Start menu ""$name"" shows the icon ($($link.IconLocation))" ($link.IconLocation -like '*quorvel.ico*')
}
function Get-QuorvelEntries {
  Get-ItemProperty 'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\*' -ErrorAction SilentlyContinue |
    Where-Object { $_.DisplayName -eq 'Quorvel' }
}
$entry = @(Get-QuorvelEntries)
Check 'one uninstall entry' ($entry.Count -eq 1)
Check "uninstall entry InstallLocation ($($entry[0].InstallLocation))" ($entry[0].InstallLocation -eq "$dir\")
# Programs and Features takes an MSI product's icon from its registration.
$installer = New-Object -ComObject WindowsInstaller.Installer
$productIcon = $installer.GetType().InvokeMember('ProductInfo', 'GetProperty', $null, $installer, @($entry[0].PSChildName, 'ProductIcon'))
Check "uninstall entry icon ($productIcon)" ($productIcon -like '*quorvel.ico*' -and (Test-Path $productIcon))
$version = $entry[0].DisplayVersion
foreach ($exe in 'quorvel.exe', 'quorvel-start.exe') {
  $info = (Get-Item "$dir\$exe").VersionInfo
  Check "$exe file version $($info.FileVersion)" ($info.FileVersion -eq $version)
}
$db = $installer.GetType().InvokeMember('OpenDatabase', 'InvokeMethod', $null, $installer, @($msi.FullName, 0))
$view = $db.GetType().InvokeMember('OpenView', 'InvokeMethod', $null, $db, @('SELECT `FileName`, `Version` FROM `File`'))
[void]$view.GetType().InvokeMember('Execute', 'InvokeMethod', $null, $view, $null)
$unversioned = @()
while ($record = $view.GetType().InvokeMember('Fetch', 'InvokeMethod', $null, $view, $null)) {
  $file = $record.GetType().InvokeMember('StringData', 'GetProperty', $null, $record, 1) -replace '.*\|', ''
  $fileVersion = $record.GetType().InvokeMember('StringData', 'GetProperty', $null, $record, 2)
  $onDisk = Get-ChildItem -Recurse -Path $dir -Filter $file | Select-Object -First 1
  if ($onDisk -and $onDisk.VersionInfo.FileVersion -and -not $fileVersion) { $unversioned += $file }
}
[void]$view.GetType().InvokeMember('Close', 'InvokeMethod', $null, $view, $null)
$db = $null
Check "File.Version for every file with a version block (missing: $($unversioned -join ', '))" ($unversioned.Count -eq 0)

Add-Type -Namespace Quorvel -Name Dpi -MemberDefinition @'
[DllImport("shcore.dll")] public static extern int GetProcessDpiAwareness(System.IntPtr process, out int value);
'@
$work = Join-Path $env:TEMP 'quorvel-checks'
New-Item -ItemType Directory -Force $work | Out-Null
Copy-Item "$dir\welt.sdb" $work
$app = Start-Process "$dir\quorvel.exe" -WorkingDirectory $work -PassThru
Start-Sleep -Seconds 5
$awareness = -1
[void][Quorvel.Dpi]::GetProcessDpiAwareness($app.Handle, [ref]$awareness)
Check "per-monitor DPI aware (2), is $awareness" ($awareness -eq 2)
Check 'the program shows its window' ($app.MainWindowHandle -ne 0)
Write-Host '      Look at it now at 150 % and 200 % scaling: the layout stays in device pixels.'
Read-Host '      Enter when done'
Stop-Process $app

# 2b. The launcher's dialogs: a file that is no database is refused in German
#     and nothing is copied.
$bad = Join-Path $env:TEMP 'quorvel-checks-keine.sdb'
Set-Content -Path $bad -Value 'keine Datenbank'
$env:QUORVEL_DB = $bad
$env:QUORVEL_WORKDIR = Join-Path $env:TEMP 'quorvel-checks-copy'
Write-Host '      A dialog "Die Datei ... ist keine SQLite-Datenbank; es wurde nichts kopiert." comes now; click OK.'
$p = Start-Process "$dir\quorvel-start.exe" -Wait -PassThru
Check 'quorvel-start refuses a file that is no database' ($p.ExitCode -eq 1)
Check 'nothing was copied' (-not (Test-Path (Join-Path $env:QUORVEL_WORKDIR 'welt.sdb')))
Remove-Item Env:\QUORVEL_DB, Env:\QUORVEL_WORKDIR
Remove-Item -Force $bad
Remove-Item -Recurse -Force (Join-Path $env:TEMP 'quorvel-checks-copy') -ErrorAction SilentlyContinue

# 2c. A rebuild of the same version (another product and package code)
#     replaces the installed one instead of going in beside it.
$rebuild = Join-Path $env:TEMP 'quorvel-checks-rebuild.msi'
Copy-Item $msi.FullName $rebuild
$db = $installer.GetType().InvokeMember('OpenDatabase', 'InvokeMethod', $null, $installer, @($rebuild, 1))
$view = $db.GetType().InvokeMember('OpenView', 'InvokeMethod', $null, $db,
  @("UPDATE ``Property`` SET ``Value`` = '{$([guid]::NewGuid().ToString().ToUpper())}' WHERE ``Property`` = 'ProductCode'"))
[void]$view.GetType().InvokeMember('Execute', 'InvokeMethod', $null, $view, $null)
[void]$view.GetType().InvokeMember('Close', 'InvokeMethod', $null, $view, $null)
$summary = $db.GetType().InvokeMember('SummaryInformation', 'GetProperty', $null, $db, 1)
$summary.GetType().InvokeMember('Property', 'SetProperty', $null, $summary, @(9, "{$([guid]::NewGuid().ToString().ToUpper())}"))
[void]$summary.GetType().InvokeMember('Persist', 'InvokeMethod', $null, $summary, $null)
[void]$db.GetType().InvokeMember('Commit', 'InvokeMethod', $null, $db, $null)
$db = $null
$p = Start-Process msiexec -ArgumentList '/i', "`"$rebuild`"", '/qn' -Wait -PassThru
Check 'a rebuild of the same version installs' ($p.ExitCode -eq 0)
Check 'still one uninstall entry' (@(Get-QuorvelEntries).Count -eq 1)

# 3. The memory-limit test: wine does not enforce a job object's limit.
& "$here\app_memory_tests.exe"
Check 'app_memory_tests' ($LASTEXITCODE -eq 0)

# 4. Silent uninstall: nothing left in Program Files or the Start menu.
$p = Start-Process msiexec -ArgumentList '/x', "`"$rebuild`"", '/qn' -Wait -PassThru
Check 'silent uninstall' ($p.ExitCode -eq 0)
Remove-Item -Force $rebuild
Check 'nothing left in Program Files' (-not (Test-Path $dir))
Check 'no Start menu entry left' (-not (Test-Path "$menu\Quorvel.lnk"))
Remove-Item -Recurse -Force $work
if ($failed -gt 0) { Write-Host "$failed check(s) failed"; exit 1 }
Write-Host 'all checks passed'
