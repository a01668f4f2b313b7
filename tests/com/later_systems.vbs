' The control as a script on a later system meets it: created by its ProgID, the virtual drive V
' found through the system's pass-through and its table of contents read. Run with
' PELORIN_DRIVES naming V, a three-track disc of 600 frames starting tracks at 0, 150 and 375.
' (A script host never sites the control, so the control has no window and extracts nothing;
' extraction on these systems is shown by hosts that site it.)
'
' A failed check prints a line starting with "FAIL:"; the last line says that every check ran.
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

Dim control
Set control = CreateObject("PELORIN.PelorinCtrl.1")
Check "GetNumberOfCDDrives", control.GetNumberOfCDDrives(), CInt(1)
Check "GetDriveLetter(0)", control.GetDriveLetter(0), "V"
Check "OpenDrive(0)", control.OpenDrive(0), True
Check "ReadTOC", control.ReadTOC(), True
Check "GetNumberOfTracks", control.GetNumberOfTracks(), CInt(3)
Dim track
For Each track In Array(Array(1, 0, 150), Array(2, 150, 225), Array(3, 375, 225))
  Check "GetTrackStartFrame(" & track(0) & ")", control.GetTrackStartFrame(track(0)), CLng(track(1))
  Check "GetTrackLengthFrames(" & track(0) & ")", control.GetTrackLengthFrames(track(0)), CLng(track(2))
Next

WScript.Echo "all checks ran, " & failures & " failed"
WScript.Quit failures
