window.addEventListener('error', function (e) {
  var box = document.getElementById('page-errors');
  var line = 'script error: ' + e.message;
  if (box) box.textContent += line + '\n'; else document.title += ' [' + line + ']';
});
