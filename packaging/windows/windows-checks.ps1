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

# 1. The installer against the Windows Installer's own rules (ICE), where the
#    validation tool of the Windows SDK is installed.
$msival = Get-ChildItem "${env:ProgramFiles(x86)}\Windows Kits\10\bin\*\x86\msival2.exe" -ErrorAction SilentlyContinue | Select-Object -Last 1
$cub = Get-ChildItem "${env:ProgramFiles(x86)}\Windows Kits\10\bin\*\x86\darice.cub" -ErrorAction SilentlyContinue | Select-Object -Last 1
if ($msival -and $cub) {
  & $msival.FullName $msi.FullName $cub.FullName -f | Tee-Object -FilePath "$here\msival.log"
  Check 'MSI validation (msival.log)' (-not (Select-String -Path "$here\msival.log" -Pattern 'ERROR' -Quiet))
} else { Write-Host 'skip  MSI validation: msival2.exe and darice.cub of the Windows SDK not found' }

# 2. Silent install, both Start menu entries for every account, the program's DPI awareness.
$p = Start-Process msiexec -ArgumentList '/i', "`"$($msi.FullName)`"", '/qn', '/l*v', "`"$here\install.log`"" -Wait -PassThru
Check 'silent install' ($p.ExitCode -eq 0)
$dir = Join-Path $env:ProgramFiles 'Quorvel'
$menu = Join-Path $env:ProgramData 'Microsoft\Windows\Start Menu\Programs'
Check 'quorvel.exe installed' (Test-Path "$dir\quorvel.exe")
Check 'Start menu "Quorvel" for all accounts' (Test-Path "$menu\Quorvel.lnk")
Check 'Start menu "Quorvel (frische Beispieldatenbank)"' (Test-Path "$menu\Quorvel (frische Beispieldatenbank).lnk")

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

# 3. The memory-limit test: wine does not enforce a job object's limit.
& "$here\app_memory_tests.exe"
Check 'app_memory_tests' ($LASTEXITCODE -eq 0)

# 4. Silent uninstall: nothing left in Program Files or the Start menu.
$p = Start-Process msiexec -ArgumentList '/x', "`"$($msi.FullName)`"", '/qn' -Wait -PassThru
Check 'silent uninstall' ($p.ExitCode -eq 0)
Check 'nothing left in Program Files' (-not (Test-Path $dir))
Check 'no Start menu entry left' (-not (Test-Path "$menu\Quorvel.lnk"))
Remove-Item -Recurse -Force $work
if ($failed -gt 0) { Write-Host "$failed check(s) failed"; exit 1 }
Write-Host 'all checks passed'
