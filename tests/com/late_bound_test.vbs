' The control as a scripting host sees it: created by its ProgID and called late-bound, by
' name, with the script's own values. Run with PELORIN_DRIVES naming two virtual drives, V the
' built-in sample disc and W tests/data/com/second_drive.json.
'
' A failed check prints a line starting with "FAIL:". The host ends a script that stops on an
' error without a word, so the last line says that every check ran.
Option Explicit

Dim failures
failures = 0

Sub Check(what, actual, expected)
  If VarType(actual) <> VarType(expected) Then
    WScript.Echo "FAIL: " & what & " gave type " & VarType(actual) & ", expected type " & VarType(expected)
    failures = failures + 1
  ElseIf actual <> expected Then
    WScript.Echo "FAIL: " & what & " gave '" & actual & "', expected '" & expected & "'"
    failures = failures + 1
  End If
End Sub

Sub CheckNoDriveAnswers(control, when)
  Check when & " Eject", control.Eject(), False
  Check when & " ReadTOC", control.ReadTOC(), False
  Check when & " IsMediaLoaded", control.IsMediaLoaded(), False
  Check when & " GetNumberOfTracks", control.GetNumberOfTracks(), CInt(0)
  Check when & " GetTrackStartFrame", control.GetTrackStartFrame(1), CLng(0)
  Check when & " GetCurrentPositionFrames", control.GetCurrentPositionFrames(), CLng(0)
  Check when & " GetDriveStatus", control.GetDriveStatus(), CLng(0)
  Check when & " GetDriveMechanismType", control.GetDriveMechanismType(), CLng(0)
  Check when & " GetLastError", control.GetLastError(), CLng(1052)
  Check when & " GetErrorData", control.GetErrorData(), ""
  Check when & " GetMediaCDDBID", control.GetMediaCDDBID(), ""
  Check when & " AddTrackToExtractionQueue", control.AddTrackToExtractionQueue(1, "one.wav", 1), False
  Check when & " ExtractAudio", control.ExtractAudio(), False
End Sub

Sub CheckBlocksRefused(control, value)
  On Error Resume Next
  control.Blocks = value
  Check "Blocks = " & value & " error number", Err.Number, CLng(380)
  Check "Blocks = " & value & " error description", Err.Description, "Blocks property must be 0 - 27."
  Err.Clear
  On Error GoTo 0
End Sub

Dim control
Set control = CreateObject("PELORIN.PelorinCtrl.1")

Check "GetVersion", control.GetVersion(), "1.4"
Dim msf
For Each msf In Array(Array(0, "00:00:00"), Array(74, "00:00:74"), Array(75, "00:01:00"), _
                      Array(4500, "01:00:00"), Array(449999, "99:59:74"), Array(450000, "100:00:00"))
  Check "GetMSFString(" & msf(0) & ")", control.GetMSFString(msf(0)), msf(1)
Next

' A new control's properties, then writes that are taken as they are.
Check "UseExternalEncoder", control.UseExternalEncoder, False
Check "JitterMode", control.JitterMode, CLng(0)
Check "JitterOverLap", control.JitterOverLap, CInt(0)
Check "Blocks", control.Blocks, CInt(27)
Check "ReadRetries", control.ReadRetries, CInt(3)
control.JitterOverLap = 30
Check "JitterOverLap after writing 30", control.JitterOverLap, CInt(30)
control.ReadRetries = 0
Check "ReadRetries after writing 0", control.ReadRetries, CInt(0)
control.JitterMode = 2
Check "JitterMode after writing 2", control.JitterMode, CLng(2)
control.UseExternalEncoder = True
Check "UseExternalEncoder after writing True", control.UseExternalEncoder, True
control.Blocks = "12"
Check "Blocks after writing ""12""", control.Blocks, CInt(12)
control.Blocks = 27
Dim refused
For Each refused In Array(28, 0, -1)
  CheckBlocksRefused control, refused
Next
Check "Blocks after the refused writes", control.Blocks, CInt(27)

' Nothing is open yet: every drive-facing method answers without a drive.
CheckNoDriveAnswers control, "before OpenDrive:"
Check "GetNumberOfCDDrives", control.GetNumberOfCDDrives(), CInt(2)
Dim drive
For Each drive In Array(Array(0, "V", "PELORIN ", "VIRTUAL CD-ROM  "), Array(1, "W", "ACME    ", "CD-RW 8X        "), _
                        Array(2, "", "", ""), Array(-1, "", "", ""))
  Check "GetDriveLetter(" & drive(0) & ")", control.GetDriveLetter(drive(0)), drive(1)
  Check "GetDriveVendor(" & drive(0) & ")", control.GetDriveVendor(drive(0)), drive(2)
  Check "GetDriveName(" & drive(0) & ")", control.GetDriveName(drive(0)), drive(3)
Next
Check "OpenDrive(2)", control.OpenDrive(2), False
CheckNoDriveAnswers control, "after OpenDrive(2):"

' The sample disc through drive V.
Check "OpenDrive(0)", control.OpenDrive(0), True
Check "GetLastError before any failure", control.GetLastError(), CLng(1000)
Check "ReadTOC", control.ReadTOC(), True
Check "GetNumberOfTracks", control.GetNumberOfTracks(), CInt(5)
Check "GetMediaCDDBID", control.GetMediaCDDBID(), "2500CB05"
Dim track
For Each track In Array(Array(1, 0, 3150, True), Array(2, 3150, 2625, False), Array(3, 5775, 3825, True), _
                        Array(4, 9600, 2250, False), Array(5, 11850, 3375, True))
  Check "GetTrackStartFrame(" & track(0) & ")", control.GetTrackStartFrame(track(0)), CLng(track(1))
  Check "GetTrackLengthFrames(" & track(0) & ")", control.GetTrackLengthFrames(track(0)), CLng(track(2))
  Check "IsTrackAudio(" & track(0) & ")", control.IsTrackAudio(track(0)), True
  Check "IsTrackCopyProhibited(" & track(0) & ")", control.IsTrackCopyProhibited(track(0)), track(3)
Next

' The second drive's disc, with a data track.
Check "OpenDrive(1)", control.OpenDrive(1), True
Check "W GetNumberOfTracks", control.GetNumberOfTracks(), CInt(2)
Check "W GetTrackStartFrame(2)", control.GetTrackStartFrame(2), CLng(4500)
Check "W IsTrackAudio(1)", control.IsTrackAudio(1), True
Check "W IsTrackAudio(2)", control.IsTrackAudio(2), False
Check "W GetDriveMechanismType", control.GetDriveMechanismType(), CLng(1)

' The hidden logging switch takes its file name by reference, from a variable as from a literal.
Dim logFile
logFile = "Z:\no\such\folder\pelorin.log"
Check "SetLogging on, into a missing folder", control.SetLogging(logFile, True), False
Check "SetLogging off", control.SetLogging(logFile, False), True
Check "the file name after SetLogging", logFile, "Z:\no\such\folder\pelorin.log"

WScript.Echo "all checks ran, " & failures & " failed"
WScript.Quit failures
